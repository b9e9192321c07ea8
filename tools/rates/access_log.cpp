#include "tools/rates/access_log.h"

#include <cstdio>
#include <memory>
#include <mutex>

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
        if (byte < 0x20 || byte > 0x7E || c == '"' || c == '\\') {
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

AccessLog StandardErrorLog() {
    auto mutex = std::make_shared<std::mutex>();
    return [mutex](std::string_view line) {
        const std::lock_guard lock(*mutex);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    };
}

}  // namespace rates
