// One client connection of the rates server: its requests one after the
// other, each head checked against the bounds of server_limits.h as it
// arrives, answered from the answers layer (routes.h), logged, and the
// connection ended at the client's word, at a bound, or at the server's stop.
// Everything of one connection runs on the event loop (one io_context, one
// thread) that took it; the connection costs its socket, a read buffer of a
// kibibyte or more while a head is coming, and no thread. Internal to the
// server (rates_server.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include "tools/rates/answers/http_answer.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/book/service_error.h"
#include "tools/rates/server/access_log.h"
#include "tools/rates/server/entity_tag.h"
#include "tools/rates/server/request_head.h"
#include "tools/rates/server/server_limits.h"

namespace rates {

// What the connections of one server share; it outlives them all.
struct ServiceState {
    // Rates put in its place while serving reach each request whole. Publish
    // through PublishRates; each loop reads them through its LoopRates.
    std::atomic<std::shared_ptr<const ServedRates>> rates;
    // Counts the rates published, so that a loop sees a new set without
    // touching the shared pointer.
    std::atomic<std::uint64_t> ratesPublished{0};
    std::string latestVersion;
    AccessLog log;
    ServerLimits limits;
    // Connections open in the whole server, whichever loop serves them.
    std::atomic<std::size_t> openConnections{0};
};

// Thread-safe: the rates served from now on.
void PublishRates(ServiceState& state, std::shared_ptr<const ServedRates> rates);

// The rates as one event loop sees them: the server's set, taken again only
// once a new one has been published. Every request of every loop taking the
// shared set itself would make its count, and the lock inside the atomic, a
// line of memory that all cores fight over. Used on the loop's thread only.
class LoopRates {
  public:
    explicit LoopRates(const ServiceState& state) : state_(state) {}
    // The set a request answers from; it stays put until the next call.
    const std::shared_ptr<const ServedRates>& Current();

  private:
    const ServiceState& state_;
    std::shared_ptr<const ServedRates> rates_;
    std::uint64_t seen_ = 0;
};

// One place among the server's open connections (ServiceState::openConnections),
// given back when the slot goes. Taken before a connection is handed to its
// loop, so that the bound holds across all loops.
class ConnectionSlot {
  public:
    // None when `limit` connections are open already.
    static std::optional<ConnectionSlot> Take(std::atomic<std::size_t>& open, std::size_t limit);
    ConnectionSlot(ConnectionSlot&& other) noexcept;
    ConnectionSlot& operator=(ConnectionSlot&&) = delete;
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;
    ~ConnectionSlot();

  private:
    explicit ConnectionSlot(std::atomic<std::size_t>& open) : open_(&open) {}

    std::atomic<std::size_t>* open_;
};

class HttpConnection;

// The open connections of one event loop, so that a stop and the deadlines
// reach each of them. Used on that loop's thread only, as its connections
// are; each connection is in it from its construction to its destruction.
class ConnectionRegistry {
  public:
    void Add(HttpConnection* connection);
    void Remove(HttpConnection* connection);
    bool Empty() const;
    // Tells each open connection to stop.
    void StopAll();
    // Ends the wait of each connection whose deadline has passed.
    void EnforceDeadlines(std::chrono::steady_clock::time_point now);

  private:
    std::unordered_set<HttpConnection*> connections_;
};

// What the connections of one event loop share; used on that loop's thread only.
struct LoopState {
    explicit LoopState(const ServiceState& state) : rates(state) {}

    ConnectionRegistry connections;
    LoopRates rates;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    using Clock = std::chrono::steady_clock;

    // `socket` belongs to the loop of `loop`; the connection is used on that
    // loop's thread only.
    HttpConnection(boost::asio::ip::tcp::socket socket, ServiceState& state, LoopState& loop,
                   ConnectionSlot slot);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Serves the connection to its end on its socket's executor; `connection`
    // lives until then.
    static void Start(std::shared_ptr<HttpConnection> connection);

    // Ends a wait for a request at once, and a reply being sent once it is sent.
    void Stop();
    // Whether the deadline of what the connection waits for has passed.
    bool PastDeadline(Clock::time_point now) const;
    // Ends the wait whose deadline has passed.
    void EnforceDeadline();

  private:
    enum class Phase { Waiting, Reading, Writing, Lingering };
    // How the wait for a head ended.
    enum class HeadEnd {
        Complete,
        // The client left or fell silent before a byte of it, or the server stops.
        Quiet,
        TimedOut,
        MalformedLine,
        RequestLineTooLong,
        HeadTooLarge,
        TooManyHeaderLines,
    };
    struct Reply {
        HttpAnswer answer;
        bool keepOpen = false;
        bool headOnly = false;
        std::size_t requestsLeft = 0;
        // The answer's validator, for a 200 alone; and whether the client's
        // If-None-Match names it, which makes the reply a 304 without a body.
        std::optional<EntityTag> etag;
        bool notModified = false;
    };

    boost::asio::awaitable<void> Serve(std::shared_ptr<HttpConnection> self);
    boost::asio::awaitable<HeadEnd> ReadHead();
    // The reply to the complete head at the start of the buffer.
    Reply AnswerHead(const RequestLine& line, std::size_t requestNumber);
    // Sends a reply and logs it; false when it could not be sent whole.
    boost::asio::awaitable<bool> Send(Reply reply, const RequestLine& line);
    boost::asio::awaitable<void> Refuse(HeadEnd end);
    // Reads and drops what the client still sends, for a while, then closes.
    boost::asio::awaitable<void> Linger();
    void Enter(Phase phase, Clock::time_point deadline);
    std::string_view Received() const;
    void Log(const RequestLine& line, int status, std::size_t bodyBytes);

    boost::asio::ip::tcp::socket socket_;
    ServiceState& state_;
    LoopState& loop_;
    ConnectionSlot slot_;
    std::string peer_;
    boost::beast::flat_buffer buffer_;
    // The head of the reply being sent, kept for the next one's bytes.
    std::string replyHead_;
    RequestHeadScanner scanner_;
    Phase phase_ = Phase::Waiting;
    // Read by the loop's deadline sweep.
    Clock::time_point deadline_ = Clock::time_point::max();
    bool timedOut_ = false;
    bool stopping_ = false;
};

}  // namespace rates
