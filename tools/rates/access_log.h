// One line per request on standard error:
// 2026-02-20T15:04:05Z 127.0.0.1 "GET /microservice/currency?... HTTP/1.1" 200 187
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
// outside printable ASCII, and '"' and '\', is written as \xNN so that a
// request can neither break nor forge a line. Empty fields show as "-".
std::string FormatAccessLine(const AccessRecord& record,
                             std::chrono::system_clock::time_point when);

// Where the lines go. Called from the server's worker threads.
using AccessLog = std::function<void(std::string_view line)>;

// Writes each line whole to standard error, one writer at a time.
AccessLog StandardErrorLog();

}  // namespace rates
