// One line per request on standard error:
// 2026-02-20T15:04:05Z 127.0.0.1 "GET /microservice/currency?... HTTP/1.1" 200 187
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace rates {

// Longest request target written to the log; the rest is cut off.
inline constexpr std::size_t kMaxLoggedTargetChars = 512;

struct AccessRecord {
    std::string_view remoteAddress;
    std::string_view method;
    std::string_view target;
    std::string_view version;
    int status = 0;
    std::size_t bodyBytes = 0;
};

// The line for one request, without its line end. Every byte of the request
// outside printable ASCII, and ' ', '"' and '\', is written as \xNN so that a
// request can neither break nor forge a line, and the three parts of a
// request line with raw spaces in its target still read as three. Empty
// fields show as "-".
std::string FormatAccessLine(const AccessRecord& record,
                             std::chrono::system_clock::time_point when);

// Where the lines go. Called from the server's worker threads.
using AccessLog = std::function<void(std::string_view line)>;

// How long the first line of a batch waits for others to join it, and how
// many bytes make a batch go at once.
inline constexpr std::chrono::milliseconds kLogBatchTime{20};
inline constexpr std::size_t kLogBatchBytes = 64 * 1024;
// Lines held for the stream before the server's threads wait for it.
inline constexpr std::size_t kMaxPendingLogBytes = 256 * 1024;

// Writes access lines to a stream from a thread of its own, whole lines in
// batches: a line waits at most kLogBatchTime for others, and the batch goes
// in one write. A busy server then makes one write, and wakes the writer
// once, per batch of requests instead of per request; a quiet one still has
// each line out within the batch time. Should the stream fall
// kMaxPendingLogBytes behind, the lines' writers wait for it. The thread
// starts with the first line, so that a writer made before the stop signals
// are set up (stop_signals.h) starts no thread that could take them.
class LogWriter {
  public:
    explicit LogWriter(std::FILE* stream);
    // Writes what is left.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Where the lines go; valid while the writer lives. Thread-safe.
    AccessLog Sink();
    // Returns once every line given so far is written.
    void Flush();

  private:
    void Append(std::string_view line);
    void WriteBatches();

    std::FILE* stream_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::string pending_;
    bool writing_ = false;
    bool flushing_ = false;
    bool closing_ = false;
    std::thread thread_;
};

}  // namespace rates
