// The bounds the server holds every client to. Each is refused with a JSON
// error where a reply can still be sent, and the connection is then closed.
#pragma once

#include <chrono>
#include <cstddef>

namespace rates {

// The request line without its line end ("GET /... HTTP/1.1"): 414.
inline constexpr std::size_t kMaxRequestLineBytes = 8 * 1024;
// The whole head, request line, header lines and the empty line that ends
// it, line ends included: 431.
inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
// Header lines after the request line: 431.
inline constexpr std::size_t kMaxHeaderLines = 100;
// Requests carry no body: any Content-Length above 0, or a chunked body, is
// 413 before a byte of the body is read.
inline constexpr std::size_t kMaxBodyBytes = 0;

// From a request's first byte to the end of its head: 408.
inline constexpr std::chrono::milliseconds kHeadTime{10'000};
// Waiting for the first byte of a request, on a new connection or after a
// reply on a kept-alive one; the connection is then closed without a word.
inline constexpr std::chrono::milliseconds kIdleTime{5'000};
// Sending a reply to a client that does not take it.
inline constexpr std::chrono::milliseconds kWriteTime{5'000};
// After a refusal or a last reply, what the client still sends is read and
// dropped for this long (or up to kMaxLingerBytes) before the connection is
// closed, so that closing on unread bytes cannot reset the connection
// before the client has read the reply.
inline constexpr std::chrono::milliseconds kLingerTime{2'000};
inline constexpr std::size_t kMaxLingerBytes = 1024 * 1024;

// Requests on one connection; the last reply says Connection: close.
inline constexpr std::size_t kMaxRequestsPerConnection = 100;
// Connections open at once; one more is closed as soon as it is accepted.
inline constexpr std::size_t kMaxConnections = 10'000;
// Descriptors kept for everything but connections (rates files, the
// listening socket, the log) when the open-file limit bounds connections.
inline constexpr std::size_t kReservedDescriptors = 64;

// Worker threads of --threads.
inline constexpr std::size_t kMaxThreads = 64;

// The bounds one server holds; the constants above unless a test or the
// open-file limit asks for less.
struct ServerLimits {
    std::chrono::milliseconds headTime = kHeadTime;
    std::chrono::milliseconds idleTime = kIdleTime;
    std::chrono::milliseconds writeTime = kWriteTime;
    std::chrono::milliseconds lingerTime = kLingerTime;
    std::size_t maxRequestsPerConnection = kMaxRequestsPerConnection;
    std::size_t maxConnections = kMaxConnections;
};

}  // namespace rates
