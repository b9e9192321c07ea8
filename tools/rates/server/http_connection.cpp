#include "tools/rates/server/http_connection.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/parser.hpp>

#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/answers/routes.h"
#include "tools/rates/server/http_date.h"
#include "tools/rates/server/reply_head.h"

namespace rates {

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// The least a read asks for; a head that needs more grows the buffer.
constexpr std::size_t kReadChunkBytes = 1024;
// Beast's parser takes no space inside a target: a spaced request line is
// shown to it as this, followed by the request's own version.
constexpr std::string_view kStandInLineStart = "GET / ";

constexpr auto kAwaitable = net::as_tuple(net::use_awaitable);

std::string PeerText(const tcp::socket& socket) {
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error) {
        return {};
    }
    net::ip::address address = peer.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    }
    return address.to_string();
}

// Whether the If-None-Match field lines of `request` name `tag`; a field
// that is no list of tags makes the request unconditional.
bool NamesTag(const http::request<http::empty_body>& request, const EntityTag& tag) {
    bool matched = false;
    const auto [first, last] = request.equal_range(http::field::if_none_match);
    for (auto field = first; field != last; ++field) {
        switch (MatchIfNoneMatch(field->value(), tag.View())) {
            case TagListMatch::Matches:
                matched = true;
                break;
            case TagListMatch::Misses:
                break;
            case TagListMatch::Malformed:
                return false;
        }
    }
    return matched;
}

ServiceError RefusalOf(int status) {
    switch (status) {
        case 408:
            return {ServiceErrorKind::RequestTimeout, {}, 408};
        case 400:
            return {ServiceErrorKind::MalformedRequest, {}, 400};
        default:
            return {ServiceErrorKind::RequestTooLarge, {}, status};
    }
}

}  // namespace

void PublishRates(ServiceState& state, std::shared_ptr<const ServedRates> rates) {
    state.rates.store(std::move(rates));
    state.ratesPublished.fetch_add(1);
}

const std::shared_ptr<const ServedRates>& LoopRates::Current() {
    const std::uint64_t published = state_.ratesPublished.load();
    if (!rates_ || published != seen_) {
        // A set published between the two loads is taken now and again at
        // the next call: never an older one.
        rates_ = state_.rates.load();
        seen_ = published;
    }
    return rates_;
}

std::optional<ConnectionSlot> ConnectionSlot::Take(std::atomic<std::size_t>& open,
                                                   std::size_t limit) {
    std::size_t count = open.load(std::memory_order_relaxed);
    do {
        if (count >= limit) {
            return std::nullopt;
        }
    } while (!open.compare_exchange_weak(count, count + 1, std::memory_order_relaxed));
    return ConnectionSlot(open);
}

ConnectionSlot::ConnectionSlot(ConnectionSlot&& other) noexcept
    : open_(std::exchange(other.open_, nullptr)) {}

ConnectionSlot::~ConnectionSlot() {
    if (open_ != nullptr) {
        open_->fetch_sub(1, std::memory_order_relaxed);
    }
}

void ConnectionRegistry::Add(HttpConnection* connection) {
    connections_.insert(connection);
}

void ConnectionRegistry::Remove(HttpConnection* connection) {
    connections_.erase(connection);
}

bool ConnectionRegistry::Empty() const {
    return connections_.empty();
}

// A cancelled wait completes later, from the loop, never inside cancel(): no
// connection ends, and none leaves the set, while it is walked.
void ConnectionRegistry::StopAll() {
    for (HttpConnection* connection : connections_) {
        connection->Stop();
    }
}

void ConnectionRegistry::EnforceDeadlines(std::chrono::steady_clock::time_point now) {
    for (HttpConnection* connection : connections_) {
        if (connection->PastDeadline(now)) {
            connection->EnforceDeadline();
        }
    }
}

HttpConnection::HttpConnection(tcp::socket socket, ServiceState& state, LoopState& loop,
                               ConnectionSlot slot)
    : socket_(std::move(socket)),
      state_(state),
      loop_(loop),
      slot_(std::move(slot)),
      peer_(PeerText(socket_)),
      buffer_(kMaxHeadBytes + kReadChunkBytes) {
    loop_.connections.Add(this);
}

HttpConnection::~HttpConnection() {
    loop_.connections.Remove(this);
}

void HttpConnection::Start(std::shared_ptr<HttpConnection> connection) {
    HttpConnection& self = *connection;
    net::co_spawn(self.socket_.get_executor(), self.Serve(std::move(connection)), net::detached);
}

void HttpConnection::Stop() {
    stopping_ = true;
    if (phase_ != Phase::Writing) {
        boost::system::error_code ignored;
        socket_.cancel(ignored);
    }
}

bool HttpConnection::PastDeadline(Clock::time_point now) const {
    return now >= deadline_;
}

void HttpConnection::EnforceDeadline() {
    timedOut_ = true;
    deadline_ = Clock::time_point::max();
    boost::system::error_code ignored;
    socket_.cancel(ignored);
}

void HttpConnection::Enter(Phase phase, Clock::time_point deadline) {
    phase_ = phase;
    timedOut_ = false;
    deadline_ = deadline;
}

std::string_view HttpConnection::Received() const {
    const auto data = buffer_.data();
    return {static_cast<const char*>(data.data()), data.size()};
}

// `self` holds the connection for as long as it is served.
net::awaitable<void> HttpConnection::Serve([[maybe_unused]] std::shared_ptr<HttpConnection> self) {
    try {
        const std::size_t limit = state_.limits.maxRequestsPerConnection;
        for (std::size_t request = 1; request <= limit; ++request) {
            const HeadEnd end = co_await ReadHead();
            if (end == HeadEnd::Quiet) {
                co_return;
            }
            if (end != HeadEnd::Complete) {
                co_await Refuse(end);
                co_await Linger();
                co_return;
            }
            const RequestLine line = ReadRequestLine(scanner_.RequestLine(Received()));
            Reply reply = AnswerHead(line, request);
            const bool keepOpen = reply.keepOpen;
            const bool sent = co_await Send(std::move(reply), line);
            buffer_.consume(scanner_.HeadBytes());
            if (!sent) {
                co_return;
            }
            if (!keepOpen) {
                co_await Linger();
                co_return;
            }
            // A large head is not held on to while the connection waits.
            if (buffer_.size() == 0 && buffer_.capacity() > 4 * kReadChunkBytes) {
                buffer_.shrink_to_fit();
            }
        }
    } catch (const std::exception&) {
        // Out of memory or the like: this connection ends, the others go on.
    }
}

net::awaitable<HttpConnection::HeadEnd> HttpConnection::ReadHead() {
    scanner_ = RequestHeadScanner{};
    bool started = false;
    bool lineChecked = false;
    Enter(Phase::Waiting, Clock::now() + state_.limits.idleTime);
    while (true) {
        if (buffer_.size() > 0) {
            if (!started) {
                started = true;
                Enter(Phase::Reading, Clock::now() + state_.limits.headTime);
            }
            switch (scanner_.Scan(Received())) {
                case HeadProgress::Complete:
                    co_return HeadEnd::Complete;
                case HeadProgress::RequestLineTooLong:
                    co_return HeadEnd::RequestLineTooLong;
                case HeadProgress::HeadTooLarge:
                    co_return HeadEnd::HeadTooLarge;
                case HeadProgress::TooManyHeaderLines:
                    co_return HeadEnd::TooManyHeaderLines;
                case HeadProgress::Incomplete:
                    break;
            }
            // Garbage is refused as soon as its first line is in.
            if (!lineChecked && scanner_.RequestLineEnded()) {
                lineChecked = true;
                if (ReadRequestLine(scanner_.RequestLine(Received())).shape ==
                    RequestLineShape::Malformed) {
                    co_return HeadEnd::MalformedLine;
                }
            }
        }
        if (stopping_) {
            co_return HeadEnd::Quiet;
        }
        const std::size_t room = std::max(kReadChunkBytes, buffer_.capacity() - buffer_.size());
        const auto [error, bytes] =
            co_await socket_.async_read_some(buffer_.prepare(room), kAwaitable);
        buffer_.commit(bytes);
        if (error) {
            co_return started&& timedOut_ ? HeadEnd::TimedOut : HeadEnd::Quiet;
        }
    }
}

HttpConnection::Reply HttpConnection::AnswerHead(const RequestLine& line,
                                                 std::size_t requestNumber) {
    const std::string_view head = Received().substr(0, scanner_.HeadBytes());
    http::request_parser<http::empty_body> parser;
    parser.header_limit(kMaxHeadBytes);
    parser.body_limit(kMaxBodyBytes);
    boost::system::error_code error;
    if (line.shape == RequestLineShape::SpacedTarget) {
        const std::string_view fields = head.substr(scanner_.RequestLine(head).size());
        const std::array<net::const_buffer, 3> pieces = {
            net::buffer(kStandInLineStart.data(), kStandInLineStart.size()),
            net::buffer(line.version.data(), line.version.size()),
            net::buffer(fields.data(), fields.size())};
        parser.put(pieces, error);
    } else {
        parser.put(net::buffer(head.data(), head.size()), error);
    }
    Reply reply;
    if (error == http::error::body_limit ||
        (!error && parser.is_header_done() && parser.chunked())) {
        reply.answer = AnswerError({ServiceErrorKind::RequestTooLarge, {}, 413});
        return reply;
    }
    if (error || !parser.is_header_done()) {
        reply.answer = AnswerError({ServiceErrorKind::MalformedRequest, {}, 400});
        return reply;
    }
    const std::shared_ptr<const ServedRates>& rates = loop_.rates.Current();
    try {
        reply.answer = line.shape == RequestLineShape::SpacedTarget
                           ? AnswerSpacedRequest(line.target, *rates)
                           : AnswerRequest(line.method, line.target, *rates, state_.latestVersion);
    } catch (const std::exception&) {
        reply.answer = AnswerError({ServiceErrorKind::InternalError, {}, 500});
    }
    if (reply.answer.status == 200) {
        reply.etag = EntityTagOf(reply.answer.body);
        reply.notModified = NamesTag(parser.get(), *reply.etag);
    }
    reply.headOnly = line.method == "HEAD";
    reply.requestsLeft = state_.limits.maxRequestsPerConnection - requestNumber;
    reply.keepOpen = parser.get().keep_alive() && reply.requestsLeft > 0 && !stopping_;
    return reply;
}

net::awaitable<bool> HttpConnection::Send(Reply reply, const RequestLine& line) {
    const int status = reply.notModified ? 304 : reply.answer.status;
    ReplyHead head;
    head.status = status;
    head.contentLength = reply.answer.body.size();
    head.contentType = reply.answer.contentType;
    head.keepOpen = reply.keepOpen;
    head.idleTime = std::chrono::duration_cast<std::chrono::seconds>(state_.limits.idleTime);
    head.requestsLeft = reply.requestsLeft;
    head.http10 = line.version == "HTTP/1.0";
    head.cacheControl = CacheControlOf(reply.answer.freshness, status);
    head.date = CurrentHttpDate();
    if (reply.etag) {
        head.etag = reply.etag->View();
    }
    FormatReplyHead(head, replyHead_);
    const std::size_t bodyBytes =
        reply.headOnly || reply.notModified ? 0 : reply.answer.body.size();
    const std::array<net::const_buffer, 2> bytes = {
        net::buffer(replyHead_), net::buffer(reply.answer.body.data(), bodyBytes)};
    Enter(Phase::Writing, Clock::now() + state_.limits.writeTime);
    const auto [error, written] = co_await net::async_write(socket_, bytes, kAwaitable);
    Log(line, status, bodyBytes);
    co_return !error;
}

net::awaitable<void> HttpConnection::Refuse(HeadEnd end) {
    int status = 400;
    switch (end) {
        case HeadEnd::TimedOut:
            status = 408;
            break;
        case HeadEnd::RequestLineTooLong:
            status = 414;
            break;
        case HeadEnd::HeadTooLarge:
        case HeadEnd::TooManyHeaderLines:
            status = 431;
            break;
        case HeadEnd::MalformedLine:
        case HeadEnd::Complete:
        case HeadEnd::Quiet:
            status = 400;
            break;
    }
    Reply reply;
    reply.answer = AnswerError(RefusalOf(status));
    co_await Send(std::move(reply), ReadRequestLine(scanner_.RequestLine(Received())));
}

net::awaitable<void> HttpConnection::Linger() {
    if (stopping_) {
        co_return;
    }
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    Enter(Phase::Lingering, Clock::now() + state_.limits.lingerTime);
    buffer_.clear();
    std::size_t dropped = 0;
    while (dropped < kMaxLingerBytes && !stopping_) {
        const auto [error, bytes] =
            co_await socket_.async_read_some(buffer_.prepare(kReadChunkBytes), kAwaitable);
        if (error) {
            break;
        }
        dropped += bytes;
    }
}

void HttpConnection::Log(const RequestLine& line, int status, std::size_t bodyBytes) {
    state_.log(FormatAccessLine({peer_, line.method, line.target, line.version, status, bodyBytes},
                                std::chrono::system_clock::now()));
}

}  // namespace rates
