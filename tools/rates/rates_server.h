// The HTTP face of the rates service: the conversion endpoint, the update
// page, JSON errors for everything else, and an access line per request.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "tools/rates/access_log.h"
#include "tools/rates/listen_address.h"
#include "tools/rates/rate_book.h"

namespace rates {

// Limits of the server. The longest request line and header line (8 KiB
// each) are those built into the HTTP library. That library (cpp-httplib
// 0.11) sets no bound on the number of header lines, so a client that keeps
// sending them grows a worker's memory until it stops; the default loopback
// address keeps such clients local.
inline constexpr std::size_t kWorkerThreads = 8;
inline constexpr int kReadTimeoutSeconds = 5;
inline constexpr int kWriteTimeoutSeconds = 5;
inline constexpr int kKeepAliveSeconds = 5;
inline constexpr std::size_t kKeepAliveRequests = 100;
// Requests are GETs; a body of any size is refused with 413.
inline constexpr std::size_t kMaxPayloadBytes = 1024;

class RatesServer {
  public:
    RatesServer(RateBook book, std::string latestVersion, AccessLog log);
    ~RatesServer();
    RatesServer(const RatesServer&) = delete;
    RatesServer& operator=(const RatesServer&) = delete;

    // Binds the listening socket and gives the port bound (the one asked for,
    // or the one chosen for port 0). Throws std::runtime_error when the
    // address cannot be bound.
    int Bind(const ListenAddress& address);
    // Serves until Stop; returns at once when Stop came first.
    void Run();
    // Thread-safe; returns once Run has returned (or at once when Run is not
    // running). Requests being answered are finished first.
    void Stop();

  private:
    struct Library;
    std::unique_ptr<Library> library_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool stopRequested_ = false;
    bool stopSent_ = false;
    bool running_ = false;
};

}  // namespace rates
