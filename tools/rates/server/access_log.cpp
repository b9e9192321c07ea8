#include "tools/rates/server/access_log.h"

#include <algorithm>
#include <cstdio>

namespace rates {

namespace {

void AppendEscaped(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    if (text.empty()) {
        out += '-';
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte > 0x7E || c == '"' || c == '\\') {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
}

void AppendTwoDigits(std::string& out, unsigned value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

void AppendUtcTime(std::string& out, std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(when);
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    out += std::to_string(static_cast<int>(date.year()));
    out += '-';
    AppendTwoDigits(out, static_cast<unsigned>(date.month()));
    out += '-';
    AppendTwoDigits(out, static_cast<unsigned>(date.day()));
    out += 'T';
    AppendTwoDigits(out, static_cast<unsigned>(time.hours().count()));
    out += ':';
    AppendTwoDigits(out, static_cast<unsigned>(time.minutes().count()));
    out += ':';
    AppendTwoDigits(out, static_cast<unsigned>(time.seconds().count()));
    out += 'Z';
}

}  // namespace

std::string FormatAccessLine(const AccessRecord& record,
                             std::chrono::system_clock::time_point when) {
    std::string line;
    line.reserve(64 + record.remoteAddress.size() + record.method.size() +
                 std::min(record.target.size(), kMaxLoggedTargetChars) + record.version.size());
    AppendUtcTime(line, when);
    line += ' ';
    AppendEscaped(line, record.remoteAddress);
    line += " \"";
    AppendEscaped(line, record.method);
    line += ' ';
    AppendEscaped(line, record.target.substr(0, kMaxLoggedTargetChars));
    if (record.target.size() > kMaxLoggedTargetChars) {
        line += "...";
    }
    line += ' ';
    AppendEscaped(line, record.version);
    line += "\" ";
    line += std::to_string(record.status);
    line += ' ';
    line += std::to_string(record.bodyBytes);
    return line;
}

LogWriter::LogWriter(std::FILE* stream) : stream_(stream) {}

LogWriter::~LogWriter() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

AccessLog LogWriter::Sink() {
    return [this](std::string_view line) { Append(line); };
}

void LogWriter::Flush() {
    std::unique_lock lock(mutex_);
    flushing_ = true;
    wake_.notify_one();
    drained_.wait(lock, [this] { return pending_.empty() && !writing_; });
    flushing_ = false;
}

void LogWriter::Append(std::string_view line) {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { WriteBatches(); });
    }
    drained_.wait(lock, [this] { return pending_.size() < kMaxPendingLogBytes; });
    // The writer is woken for the first line of a batch and for a full one;
    // the lines between join the batch without a word.
    const bool first = pending_.empty();
    pending_.append(line);
    pending_ += '\n';
    const bool full = pending_.size() >= kLogBatchBytes;
    lock.unlock();
    if (first || full) {
        wake_.notify_one();
    }
}

void LogWriter::WriteBatches() {
    std::string batch;
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return !pending_.empty() || closing_; });
        if (pending_.empty()) {
            return;
        }
        wake_.wait_for(lock, kLogBatchTime, [this] {
            return pending_.size() >= kLogBatchBytes || flushing_ || closing_;
        });
        batch.swap(pending_);
        writing_ = true;
        lock.unlock();
        std::fwrite(batch.data(), 1, batch.size(), stream_);
        std::fflush(stream_);
        batch.clear();
        lock.lock();
        writing_ = false;
        drained_.notify_all();
    }
}

}  // namespace rates
