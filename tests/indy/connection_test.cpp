// When the client lets go of its connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/indy/id_http.h"
#include "tests/indy/exchange_helpers.h"
#include "tests/support/loopback_peer.h"

namespace indy_tests {
namespace {

using std::chrono::milliseconds;
using testing_support::AwaitClientClose;
using testing_support::LoopbackPeer;
using testing_support::Send;

// Whether the client closed its connection within `wait` after the reply,
// while the client object is still alive.
bool ClosesRightAfter(const std::string& reply, milliseconds wait) {
    LoopbackPeer peer({{Send(reply), AwaitClientClose(wait)}});
    indy::TIdHTTP http;
    http.Request.UserAgent = kUserAgent;
    try {
        http.Get(ConversionUrl(peer.Host()));
    } catch (const indy::EIdException&) {
        // The status does not matter here, only the connection.
    }
    const std::vector<bool> closed = peer.ClientClosed();
    return !closed.empty() && closed.front();
}

TEST(Connection, ClosedAtOnceWhenTheServerAsks) {
    struct Case {
        const char* name;
        std::string headerLine;
    };
    const std::vector<Case> cases = {
        {"close", "Connection: close\r\n"},
        {"upper case", "Connection: CLOSE\r\n"},
        {"blanks around", "Connection: \t close \r\n"},
        {"proxy connection", "Proxy-Connection: Close\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ClosesRightAfter(OkReply(c.headerLine, "{}"), milliseconds(5000)));
    }
    EXPECT_TRUE(
        ClosesRightAfter("HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
                         milliseconds(5000)));
}

TEST(Connection, ACloseInTheTrailersCountsAsOneInTheHead) {
    // Trailers join the headers before the client decides about the
    // connection, and the first header of a name is the one that counts.
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n";
    const std::string body = "\r\n2\r\n{}\r\n0\r\n";
    EXPECT_TRUE(ClosesRightAfter(chunked + body + "Connection: close\r\n\r\n", milliseconds(5000)));
    EXPECT_TRUE(ClosesRightAfter(chunked + body + "X-T: 1\r\nConnection: Close\r\n\r\n",
                                 milliseconds(5000)));
    EXPECT_FALSE(ClosesRightAfter(
        chunked + "Connection: keep-alive\r\n" + body + "Connection: close\r\n\r\n",
        milliseconds(300)));
    EXPECT_FALSE(
        ClosesRightAfter(chunked + body + "X-Connection: close\r\n\r\n", milliseconds(300)));
}

TEST(Connection, KeptOpenUntilTheClientIsReleasedOtherwise) {
    const std::vector<std::string> headerLines = {"", "Connection: keep-alive\r\n",
                                                  "Connection: close-ish\r\n"};
    for (const std::string& line : headerLines) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ClosesRightAfter(OkReply(line, "{}"), milliseconds(300)));
    }
}

TEST(Connection, EachGetUsesAConnectionOfItsOwn) {
    LoopbackPeer peer({{Send(OkReply("", "one"))}, {Send(OkReply("", "two"))}});
    indy::TIdHTTP http;
    http.Request.UserAgent = kUserAgent;
    EXPECT_EQ(http.Get(ConversionUrl(peer.Host())), u"one");
    EXPECT_EQ(http.Get(ConversionUrl(peer.Host())), u"two");
    EXPECT_EQ(peer.Requests().size(), 2u);
}

}  // namespace
}  // namespace indy_tests
