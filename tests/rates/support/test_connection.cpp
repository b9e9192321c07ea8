/*
 * Opens a loopback TCP connection on a client context's Asio io_context and drives each send or
 * read as one asynchronous operation, run on the calling thread until its handler sets a flag or
 * the time runs out. On time-out the operation is cancelled and drained. Bytes read are kept in
 * received_, so ReadReply can cut whole HTTP replies out of a stream that may hold part of one
 * reply or several. The free helpers each use a connection of their own. RawExchange sends and
 * reads one reply, and Get and ToolRequest build request texts. The health helpers poll /healthz
 * every 20 ms until the expected line shows or their patience runs out.
 */
#include "tests/rates/support/test_connection.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

namespace rates::testing_support {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Runs the socket's context until the operation started before has
// completed, or cancels it after `timeout`. False on the time-out.
bool RunFor(tcp::socket& socket, net::io_context& context, bool& done,
            std::chrono::milliseconds timeout) {
    // restart is needed because an earlier run or run_for that ran out of work leaves the context
    // stopped, and a stopped context runs nothing.
    context.restart();
    // run_for returns at the time-out, or earlier once no work is left. That happens as soon as
    // the single pending operation's handler has run.
    context.run_for(timeout);
    if (done) {
        return true;
    }
    boost::system::error_code ignored;
    // Cancelling makes the pending operation complete with an aborted error. Running the context
    // to the end lets that handler run now, before this frame returns, so it never writes later
    // through references to the caller's done and result.
    socket.cancel(ignored);
    context.restart();
    context.run();
    return false;
}

// Compares byte by byte, ignoring letter case as std::tolower sees it. The cast to unsigned char
// keeps bytes above 127 from reaching tolower as negative values. Lengths must match first, so
// "Content-Len" never matches "Content-Length".
bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Keeps the Asio type out of the header. Each ClientContext owns one io_context, which every
// connection built on it shares.
struct ClientContext::Io {
    net::io_context context;
};

ClientContext::ClientContext() : io_(std::make_unique<Io>()) {}

ClientContext::~ClientContext() = default;

// A function-local static, built on first call: one context for the whole process, shared by every
// connection that takes the default argument.
ClientContext& TestThreadContext() {
    static ClientContext context;
    return context;
}

// The context reference lets RunFor drive the socket's operations, so the ClientContext must
// outlive the connection.
struct TestConnection::Socket {
    explicit Socket(net::io_context& io) : context(io), socket(io) {}
    net::io_context& context;
    tcp::socket socket;
};

// Walks head one CR LF line at a time, and a last line without CR LF is taken whole. A line
// matches when the text before its first colon equals name in any case. Leading spaces of the
// value are dropped and trailing ones kept, so "Content-Length:  42" gives "42".
std::string HttpReply::Header(std::string_view name) const {
    std::string_view rest = head;
    while (!rest.empty()) {
        const size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        // end + 2 steps over the CR LF. With no CR LF left, the whole rest is dropped, which ends
        // the loop.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && SameLetters(line.substr(0, colon), name)) {
            std::string_view value = line.substr(colon + 1);
            // For a value of only spaces, find_first_not_of gives npos. min clamps it to the size,
            // so the value becomes empty instead of removing past its end.
            value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
            return std::string(value);
        }
    }
    return {};
}

// Connects synchronously, with no time-out of its own.
TestConnection::TestConnection(int port, ClientContext& context)
    : socket_(std::make_unique<Socket>(context.io_->context)) {
    boost::system::error_code error;
    socket_->socket.connect(
        tcp::endpoint(net::ip::address_v4::loopback(), static_cast<net::ip::port_type>(port)),
        error);
    if (error) {
        throw std::runtime_error("cannot connect to port " + std::to_string(port) + ": " +
                                 error.message());
    }
}

TestConnection::~TestConnection() = default;

// async_write completes only once every byte is written or an error occurs. The buffer refers to
// the caller's bytes, which stay valid because RunFor returns only after the handler has run or
// been drained.
bool TestConnection::Send(std::string_view bytes, std::chrono::milliseconds timeout) {
    bool done = false;
    boost::system::error_code result;
    net::async_write(socket_->socket, net::buffer(bytes.data(), bytes.size()),
                     [&](boost::system::error_code error, std::size_t) {
                         result = error;
                         done = true;
                     });
    // result is read only after RunFor, when the handler has set it. A time-out gives false
    // whatever result holds.
    return RunFor(socket_->socket, socket_->context, done, timeout) && !result;
}

// Loops between parsing and reading. For example, with received_ holding "HTTP/1.1 200
// OK\r\nContent-Length: 2\r\n\r\nhi" plus the start of a next reply, this returns status 200 and
// body "hi". It then erases exactly those bytes, leaving the next reply for the next call.
std::optional<HttpReply> TestConnection::ReadReply(std::chrono::milliseconds timeout, bool toHead) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const size_t headEnd = received_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            HttpReply reply;
            // headEnd + 2 keeps the CR LF of the last header line but not the empty line.
            reply.head = received_.substr(0, headEnd + 2);
            const std::string length = reply.Header("Content-Length");
            // For HEAD, or with no Content-Length, the body is empty. Otherwise "Content-Length:
            // 5" gives 5, and std::stoul throws on a value that starts with no digits.
            const size_t bodyBytes = toHead || length.empty() ? 0 : std::stoul(length);
            // When the body is not all in yet, the loop reads more and parses the head again from
            // the start.
            if (received_.size() >= headEnd + 4 + bodyBytes) {
                reply.body = received_.substr(headEnd + 4, bodyBytes);
                received_.erase(0, headEnd + 4 + bodyBytes);
                const size_t space = reply.head.find(' ');
                // The status is the number after the first space. "HTTP/1.1 404 Not Found" gives
                // atoi("404 Not Found"), which is 404, and a head with no space gives 0.
                reply.status =
                    space == std::string::npos ? 0 : std::atoi(reply.head.c_str() + space + 1);
                return reply;
            }
        }
        // The time left is recomputed on each pass, so several reads together stay within timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        char buffer[16 * 1024];
        bool done = false;
        boost::system::error_code result;
        size_t got = 0;
        socket_->socket.async_read_some(net::buffer(buffer),
                                        [&](boost::system::error_code error, std::size_t bytes) {
                                            result = error;
                                            got = bytes;
                                            done = true;
                                        });
        // A time-out returns nothing, while bytes from earlier reads stay in received_.
        if (!RunFor(socket_->socket, socket_->context, done, left)) {
            return std::nullopt;
        }
        // Delivered bytes are kept before the error is looked at. End of stream or a reset then
        // gives nothing, since a complete reply would already have been returned above.
        received_.append(buffer, got);
        if (result) {
            return std::nullopt;
        }
    }
}

// Reads and drops incoming data until a read ends in any error, such as end of stream or a reset,
// which counts as closed. A time-out gives false.
bool TestConnection::WaitForClose(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        char buffer[16 * 1024];
        bool done = false;
        boost::system::error_code result;
        socket_->socket.async_read_some(net::buffer(buffer),
                                        [&](boost::system::error_code error, std::size_t) {
                                            result = error;
                                            done = true;
                                        });
        if (!RunFor(socket_->socket, socket_->context, done, left)) {
            return false;
        }
        if (result) {
            return true;
        }
    }
}

// The connection uses the test thread's context and the default 5 s waits, and closes when it
// leaves scope. ReadReply is called without toHead, so a reply to HEAD with a Content-Length waits
// for a body.
HttpReply RawExchange(int port, std::string_view request) {
    TestConnection connection(port);
    // The server may refuse before the whole request is in; its reply still counts.
    connection.Send(request);
    std::optional<HttpReply> reply = connection.ReadReply();
    if (!reply) {
        throw std::runtime_error("no reply within 5 s");
    }
    return std::move(*reply);
}

// Connection: close asks the server to end the connection after this one reply. The Host header is
// always 127.0.0.1.
HttpReply Get(int port, std::string_view target) {
    return RawExchange(port, "GET " + std::string(target) +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

// Keeps the body up to and including the first '\n', so "ok D\nmore" gives "ok D\n". With no '\n',
// npos + 1 wraps to 0 and the result is empty.
std::string HealthLine(int port) {
    const std::string body = Get(port, "/healthz").body;
    return body.substr(0, body.find('\n') + 1);
}

// Asks at least once, even with no patience, and then every 20 ms. Returns date on an exact
// first-line match, or else the last first line seen, with its line end. A Get without a reply
// within 5 s throws out of here.
std::string WaitForServedDate(int port, const std::string& date,
                              std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string served;
    do {
        served = HealthLine(port);
        if (served == "ok " + date + "\n") {
            return date;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return served;
}

// Checks every occurrence of line in each body, but a match counts only at a line start. Its end
// need not be a line end, so "ecb X" matches the line "ecb X 1.0".
bool WaitForHealthLine(int port, const std::string& line, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        const std::string body = Get(port, "/healthz").body;
        // A whole line's start: the body's, or just after a line end.
        for (std::size_t at = body.find(line); at != std::string::npos;
             at = body.find(line, at + 1)) {
            if (at == 0 || body[at - 1] == '\n') {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Unlike Get, sends no Connection header, so under HTTP/1.1 the server may keep the connection
// open after replying.
std::string ToolRequest(std::string_view target) {
    return "GET " + std::string(target) +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html,application/xhtml+xml,"
           "application/xml;q=0.9,*/*;q=0.8\r\nAccept-Encoding: identity\r\nUser-Agent: "
           "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)\r\n\r\n";
}

}  // namespace rates::testing_support
