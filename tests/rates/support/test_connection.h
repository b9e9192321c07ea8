// Test support: one client connection to a server on loopback, driven byte
// by byte as a test wants it, with every wait bounded. On Boost.Asio, so that
// the same code runs natively and under Wine.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rates::testing_support {

struct HttpReply {
    int status = 0;
    // The status line and header lines, each ending in CR LF, without the
    // empty line.
    std::string head;
    std::string body;

    // The value of the first header named `name` (any letter case), or "".
    std::string Header(std::string_view name) const;
};

// What connections run their operations on, one at a time and on one
// thread: a thread of its own, other than the test's, makes a context of its
// own for its connections.
class ClientContext {
  public:
    ClientContext();
    ~ClientContext();
    ClientContext(const ClientContext&) = delete;
    ClientContext& operator=(const ClientContext&) = delete;

  private:
    friend class TestConnection;
    struct Io;
    std::unique_ptr<Io> io_;
};

// The context of the test's own thread.
ClientContext& TestThreadContext();

class TestConnection {
  public:
    // Connects to 127.0.0.1:port. Throws std::runtime_error when it cannot.
    explicit TestConnection(int port, ClientContext& context = TestThreadContext());
    ~TestConnection();
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    // Sends all of `bytes`; false when the server takes no more within
    // `timeout`, or has closed or reset the connection.
    bool Send(std::string_view bytes,
              std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // The next reply, framed by its Content-Length (a reply to HEAD has no
    // body); nothing when the connection ends first or `timeout` passes.
    std::optional<HttpReply> ReadReply(
        std::chrono::milliseconds timeout = std::chrono::milliseconds(5000), bool toHead = false);
    // Whether the server ends the connection (end of stream or reset) within
    // `timeout`; what comes before that is read and dropped.
    bool WaitForClose(std::chrono::milliseconds timeout);

  private:
    struct Socket;
    std::unique_ptr<Socket> socket_;
    std::string received_;
};

// Connects, sends `request` as it is and gives the first reply. Throws
// std::runtime_error when there is none within 5 s.
HttpReply RawExchange(int port, std::string_view request);

// GET `target` on a connection of its own, as a plain client asks.
HttpReply Get(int port, std::string_view target);

// The date /healthz names, once it is `date` or `patience` ran out (then
// whatever it named last).
// The first line of /healthz, "ok DATE\n", with its line end.
std::string HealthLine(int port);

std::string WaitForServedDate(int port, const std::string& date,
                              std::chrono::milliseconds patience);

// Whether a line of /healthz begins with `line` ("ecb 2026-05-28") within the patience.
bool WaitForHealthLine(int port, const std::string& line, std::chrono::milliseconds patience);

// The request the tool's client puts on the wire for `target`.
std::string ToolRequest(std::string_view target);

}  // namespace rates::testing_support
