// The HTTP face of the rates service: the conversion endpoint, the update
// page, the health check, JSON errors for everything else, and an access
// line per request. Event-driven: a small fixed number of threads, each with
// an event loop of its own (an I/O context) that serves the connections
// handed to it, so that an idle connection costs a socket and a few
// kibibytes, never a thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "tools/rates/book/rate_book.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/server/access_log.h"
#include "tools/rates/server/listen_address.h"
#include "tools/rates/server/server_limits.h"

namespace rates {

struct ServerSettings {
    // Threads that run the connections (Run's own among them), each its own
    // event loop; the listener hands new connections to them in turn, and a
    // connection stays on its loop to its end.
    std::size_t threads = 1;
    ServerLimits limits;
};

class RatesServer {
  public:
    RatesServer(std::shared_ptr<const ServedRates> rates, std::string latestVersion, AccessLog log,
                ServerSettings settings = {});
    // One book alone (ServedRates(book)).
    RatesServer(RateBook book, std::string latestVersion, AccessLog log,
                ServerSettings settings = {});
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
    // running). Replies being sent are finished first; connections waiting
    // for a request are closed.
    void Stop();
    // Thread-safe: the rates served from now on. A request answers from the
    // set it took when it began, whole; none sees a blend of two.
    void Publish(std::shared_ptr<const ServedRates> rates);
    // Thread-safe: the rates served now.
    std::shared_ptr<const ServedRates> Served() const;
    // Thread-safe: the connections open now.
    std::size_t OpenConnections() const;

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool stopRequested_ = false;
    bool stopSent_ = false;
    bool running_ = false;
};

}  // namespace rates
