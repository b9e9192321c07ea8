#include "tools/rates/server/rates_server.h"

#include <algorithm>
#include <chrono>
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
#include <boost/asio/strand.hpp>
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

struct RatesServer::Engine {
    // The state and the registry outlive the I/O context, whose destruction
    // may still end connections.
    ServiceState state;
    ConnectionRegistry registry;
    std::size_t threads;
    net::io_context io;
    // The acceptor and the timers are used from this strand only.
    net::strand<net::io_context::executor_type> control;
    tcp::acceptor acceptor;
    net::steady_timer sweepTimer;
    net::steady_timer retryTimer;

    Engine(std::shared_ptr<const ServedRates> rates, std::string latestVersion, AccessLog log,
           const ServerSettings& settings)
        : threads(std::max<std::size_t>(1, settings.threads)),
          io(static_cast<int>(threads)),
          control(net::make_strand(io)),
          acceptor(control),
          sweepTimer(control),
          retryTimer(control) {
        state.rates.store(std::move(rates));
        state.latestVersion = std::move(latestVersion);
        state.log = std::move(log);
        state.limits = settings.limits;
    }

    net::awaitable<void> Accept() {
        while (acceptor.is_open()) {
            auto [error, socket] = co_await acceptor.async_accept(ConnectionExecutor(), kAwaitable);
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
            Admit(std::move(socket));
        }
    }

    // The steps of one connection run one at a time: on a strand of their
    // own when threads share the work, directly on the one thread otherwise.
    net::any_io_executor ConnectionExecutor() {
        if (threads > 1) {
            return net::make_strand(io);
        }
        return io.get_executor();
    }

    // Beyond the limit, or once stopping, a connection is closed as soon as
    // it is taken.
    void Admit(tcp::socket socket) {
        boost::system::error_code ignored;
        // A reply leaves in one write, but Nagle's algorithm would hold the
        // next one behind the peer's delayed ACK.
        socket.set_option(tcp::no_delay(true), ignored);
        try {
            auto connection = std::make_shared<HttpConnection>(std::move(socket), state, registry);
            if (registry.Add(connection, state.limits.maxConnections)) {
                HttpConnection::Start(std::move(connection));
            }
        } catch (const std::exception&) {
            // Out of memory: this connection is dropped, the server goes on.
        }
    }

    net::awaitable<void> SweepDeadlines() {
        while (!registry.Stopping() || registry.Count() > 0) {
            sweepTimer.expires_after(kDeadlineSweep);
            co_await sweepTimer.async_wait(kAwaitable);
            registry.EnforceDeadlines(std::chrono::steady_clock::now());
        }
    }

    void BeginStop() {
        boost::system::error_code ignored;
        acceptor.close(ignored);
        registry.StopAll();
        retryTimer.cancel();
        sweepTimer.cancel();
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
    const tcp::endpoint endpoint = EndpointOf(engine.io, address);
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
    net::co_spawn(engine.control, engine.Accept(), net::detached);
    net::co_spawn(engine.control, engine.SweepDeadlines(), net::detached);
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < engine.threads; ++i) {
        workers.emplace_back([&engine] { engine.io.run(); });
    }
    engine.io.run();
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
        net::post(engine_->control, [engine = engine_.get()] { engine->BeginStop(); });
    }
    ended_.wait(lock, [this] { return !running_; });
}

void RatesServer::Publish(std::shared_ptr<const ServedRates> rates) {
    engine_->state.rates.store(std::move(rates));
}

std::shared_ptr<const ServedRates> RatesServer::Served() const {
    return engine_->state.rates.load();
}

std::size_t RatesServer::OpenConnections() const {
    return engine_->registry.Count();
}

}  // namespace rates
