#include "tools/rates/server/rates_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "tools/rates/server/http_connection.h"
#include "tools/rates/server/listen_socket.h"

namespace rates {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// How often the deadlines of all connections are looked at: a connection
// needs no timer of its own, and a bound is kept to within this much.
constexpr std::chrono::milliseconds kDeadlineSweep{50};
// A wait before accepting again when the system is out of descriptors or
// memory, instead of spinning on a queue that cannot be emptied.
constexpr std::chrono::milliseconds kAcceptRetry{50};

constexpr auto kAwaitable = net::as_tuple(net::use_awaitable);

bool IsShortage(const boost::system::error_code& error) {
    return error == net::error::no_descriptors || error == net::error::no_buffer_space ||
           error == net::error::no_memory;
}

tcp::endpoint EndpointOf(net::io_context& io, const ListenAddress& address) {
    boost::system::error_code error;
    const net::ip::address ip = net::ip::make_address(address.host, error);
    const auto port = static_cast<net::ip::port_type>(address.port);
    if (!error) {
        return {ip, port};
    }
    tcp::resolver resolver(io);
    const tcp::resolver::results_type found =
        resolver.resolve(address.host, std::to_string(address.port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error || found.empty()) {
        throw std::runtime_error("cannot listen on " + FormatListenAddress(address) +
                                 ": unknown host");
    }
    return found.begin()->endpoint();
}

}  // namespace

// One thread's event loop: its own I/O context, the connections it serves
// and the sweep of their deadlines. Nothing of one loop is touched from
// another's thread but through a post.
struct EventLoop {
    explicit EventLoop(const ServiceState& state) : shared(state) {}

    // Outlives the I/O context, whose destruction may still end connections.
    LoopState shared;
    // One thread runs it: Asio can then skip work meant for several.
    net::io_context io{1};
    net::steady_timer sweepTimer{io};
};

struct RatesServer::Engine {
    // The state outlives the loops, whose destruction may still end
    // connections.
    ServiceState state;
    std::vector<std::unique_ptr<EventLoop>> loops;
    // The acceptor and its timer belong to the first loop, and are used on
    // its thread only.
    tcp::acceptor acceptor;
    net::steady_timer retryTimer;
    // The loop that takes the next connection, in turn.
    std::size_t nextLoop = 0;
    std::atomic<bool> stopping{false};

    Engine(std::shared_ptr<const ServedRates> rates, std::string latestVersion, AccessLog log,
           const ServerSettings& settings)
        : loops(MakeLoops(state, std::max<std::size_t>(1, settings.threads))),
          acceptor(loops.front()->io),
          retryTimer(loops.front()->io) {
        PublishRates(state, std::move(rates));
        state.latestVersion = std::move(latestVersion);
        state.log = std::move(log);
        state.limits = settings.limits;
    }

    static std::vector<std::unique_ptr<EventLoop>> MakeLoops(const ServiceState& state,
                                                             std::size_t count) {
        std::vector<std::unique_ptr<EventLoop>> made;
        for (std::size_t i = 0; i < count; ++i) {
            made.push_back(std::make_unique<EventLoop>(state));
        }
        return made;
    }

    // The listener is one socket, on the first loop; each connection it takes
    // is made on the next loop's I/O context and served there.
    net::awaitable<void> Accept() {
        while (acceptor.is_open()) {
            EventLoop& loop = *loops[nextLoop];
            nextLoop = (nextLoop + 1) % loops.size();
            auto [error, socket] = co_await acceptor.async_accept(loop.io, kAwaitable);
            if (!acceptor.is_open()) {
                co_return;
            }
            if (error) {
                if (IsShortage(error)) {
                    retryTimer.expires_after(kAcceptRetry);
                    co_await retryTimer.async_wait(kAwaitable);
                }
                continue;
            }
            // Beyond the bound a connection is closed as soon as it is taken.
            std::optional<ConnectionSlot> slot =
                ConnectionSlot::Take(state.openConnections, state.limits.maxConnections);
            if (!slot) {
                continue;
            }
            net::post(loop.io,
                      [this, &loop, socket = std::move(socket), slot = std::move(*slot)]() mutable {
                          Admit(loop, std::move(socket), std::move(slot));
                      });
        }
    }

    // On the connection's own loop. Once stopping, a connection is closed as
    // soon as it comes.
    void Admit(EventLoop& loop, tcp::socket socket, ConnectionSlot slot) {
        if (stopping.load()) {
            return;
        }
        boost::system::error_code ignored;
        // A reply leaves in one write, but Nagle's algorithm would hold the
        // next one behind the peer's delayed ACK.
        socket.set_option(tcp::no_delay(true), ignored);
        try {
            HttpConnection::Start(std::make_shared<HttpConnection>(std::move(socket), state,
                                                                   loop.shared, std::move(slot)));
        } catch (const std::exception&) {
            // Out of memory: this connection is dropped, the server goes on.
        }
    }

    // On each loop, until the stop and the last of its connections. A loop
    // without requests lets go of rates replaced meanwhile here too.
    net::awaitable<void> SweepDeadlines(EventLoop& loop) {
        while (!stopping.load() || !loop.shared.connections.Empty()) {
            loop.sweepTimer.expires_after(kDeadlineSweep);
            co_await loop.sweepTimer.async_wait(kAwaitable);
            loop.shared.connections.EnforceDeadlines(std::chrono::steady_clock::now());
            loop.shared.rates.Current();
        }
    }

    // On the first loop: no connection is taken from now on, and each loop
    // stops its own.
    void BeginStop() {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        retryTimer.cancel();
        stopping.store(true);
        for (const std::unique_ptr<EventLoop>& loop : loops) {
            net::post(loop->io, [&loop = *loop] {
                loop.shared.connections.StopAll();
                loop.sweepTimer.cancel();
            });
        }
    }
};

RatesServer::RatesServer(std::shared_ptr<const ServedRates> rates, std::string latestVersion,
                         AccessLog log, ServerSettings settings)
    : engine_(std::make_unique<Engine>(std::move(rates), std::move(latestVersion), std::move(log),
                                       settings)) {}

RatesServer::RatesServer(RateBook book, std::string latestVersion, AccessLog log,
                         ServerSettings settings)
    : RatesServer(std::make_shared<const ServedRates>(std::move(book)), std::move(latestVersion),
                  std::move(log), settings) {}

RatesServer::~RatesServer() {
    Stop();
}

int RatesServer::Bind(const ListenAddress& address) {
    Engine& engine = *engine_;
    const tcp::endpoint endpoint = EndpointOf(engine.loops.front()->io, address);
    boost::system::error_code error;
    engine.acceptor.open(endpoint.protocol(), error);
    if (!error) {
        ConfigureListenSocket(engine.acceptor, error);
    }
    if (!error) {
        engine.acceptor.bind(endpoint, error);
    }
    if (!error) {
        engine.acceptor.listen(net::socket_base::max_listen_connections, error);
    }
    if (error) {
        boost::system::error_code ignored;
        engine.acceptor.close(ignored);
        throw std::runtime_error("cannot listen on " + FormatListenAddress(address) + ": " +
                                 error.message());
    }
    return engine.acceptor.local_endpoint().port();
}

void RatesServer::Run() {
    {
        const std::lock_guard lock(mutex_);
        if (stopRequested_) {
            return;
        }
        running_ = true;
    }
    Engine& engine = *engine_;
    net::co_spawn(engine.loops.front()->io, engine.Accept(), net::detached);
    for (const std::unique_ptr<EventLoop>& loop : engine.loops) {
        net::co_spawn(loop->io, engine.SweepDeadlines(*loop), net::detached);
    }
    // Run's own thread runs the first loop, a thread of its own each other.
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < engine.loops.size(); ++i) {
        workers.emplace_back([&loop = *engine.loops[i]] { loop.io.run(); });
    }
    engine.loops.front()->io.run();
    for (std::thread& worker : workers) {
        worker.join();
    }
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
    }
    ended_.notify_all();
}

void RatesServer::Stop() {
    std::unique_lock lock(mutex_);
    stopRequested_ = true;
    if (running_ && !stopSent_) {
        stopSent_ = true;
        net::post(engine_->loops.front()->io, [engine = engine_.get()] { engine->BeginStop(); });
    }
    ended_.wait(lock, [this] { return !running_; });
}

void RatesServer::Publish(std::shared_ptr<const ServedRates> rates) {
    PublishRates(engine_->state, std::move(rates));
}

std::shared_ptr<const ServedRates> RatesServer::Served() const {
    return engine_->state.rates.load();
}

std::size_t RatesServer::OpenConnections() const {
    return engine_->state.openConnections.load();
}

}  // namespace rates
