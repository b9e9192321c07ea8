// One client connection of the rates server: its requests one after the
// other, each head checked against the bounds of server_limits.h as it
// arrives, answered from the answers layer (routes.h), logged, and the
// connection ended at the client's word, at a bound, or at the server's stop.
// Everything of one connection runs on its own strand; the connection costs
// its socket, a read buffer of a kibibyte or more while a head is coming, and
// no thread. Internal to the server (rates_server.cpp).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // Taken once per request, so that rates put in its place while serving
    // reach each request whole.
    std::atomic<std::shared_ptr<const ServedRates>> rates;
    std::string latestVersion;
    AccessLog log;
    ServerLimits limits;
};

class HttpConnection;

// The open connections, so that a stop and the deadlines reach each of them.
class ConnectionRegistry {
  public:
    // False once the server stops, or when `limit` are open already.
    bool Add(const std::shared_ptr<HttpConnection>& connection, std::size_t limit);
    void Remove(const HttpConnection* connection);
    std::size_t Count() const;
    // From now on Add refuses; each open connection is told to stop.
    void StopAll();
    // Each connection whose deadline has passed is told so on its strand.
    void EnforceDeadlines(std::chrono::steady_clock::time_point now);
    bool Stopping() const;

  private:
    std::vector<std::shared_ptr<HttpConnection>> Open() const;

    mutable std::mutex mutex_;
    std::unordered_map<const HttpConnection*, std::weak_ptr<HttpConnection>> connections_;
    bool stopping_ = false;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    using Clock = std::chrono::steady_clock;

    HttpConnection(boost::asio::ip::tcp::socket socket, ServiceState& state,
                   ConnectionRegistry& registry);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Serves the connection to its end on its socket's executor; `connection`
    // lives until then.
    static void Start(std::shared_ptr<HttpConnection> connection);

    // Thread-safe: ends a wait for a request at once, and a reply being sent
    // once it is sent.
    void Stop();
    // Thread-safe: whether the deadline of what the connection waits for has passed.
    bool PastDeadline(Clock::time_point now) const;
    // Thread-safe: ends the wait whose deadline has passed.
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
    ConnectionRegistry& registry_;
    std::string peer_;
    boost::beast::flat_buffer buffer_;
    // The head of the reply being sent, kept for the next one's bytes.
    std::string replyHead_;
    RequestHeadScanner scanner_;
    Phase phase_ = Phase::Waiting;
    // Steady-clock ticks; read by the registry's deadline sweep.
    std::atomic<std::int64_t> deadline_;
    bool timedOut_ = false;
    std::atomic<bool> stopping_{false};
};

}  // namespace rates
