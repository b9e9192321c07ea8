// Which replies succeed, which fail, and which carry a body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/indy/id_http.h"
#include "tests/indy/exchange_helpers.h"
#include "tests/support/loopback_peer.h"

namespace indy_tests {
namespace {

using testing_support::LoopbackPeer;
using testing_support::PeerScript;

struct StatusCase {
    const char* name;
    PeerScript script;
    Outcome expected;
};

TEST(Status, EachCodeHasItsOutcome) {
    // Rows whose reply has no body end in silence, so that reading one would
    // run into the read time-out instead of the expected outcome.
    const std::vector<StatusCase> cases = {
        {"200", Reply(OkReply("", "body")), Outcome::Success(u"body")},
        {"201", Reply("HTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx"),
         Outcome::Success(u"x")},
        {"299", Reply("HTTP/1.1 299 Odd\r\nContent-Length: 1\r\n\r\nx"), Outcome::Success(u"x")},
        {"200 with a version-like code", Reply("HTTP/1.1 200.9 OK\r\nContent-Length: 1\r\n\r\nx"),
         Outcome::Success(u"x")},
        {"100 then 200",
         Reply("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
         Outcome::Success(u"ok")},
        {"two 100s with headers then 200",
         Reply("HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\nHTTP/1.1 100 Go on\r\n\r\n" +
               OkReply("", "ok")),
         Outcome::Success(u"ok")},
        {"204", ReplyThenHang("HTTP/1.1 204 No Content\r\n\r\n"), Outcome::Success(u"")},
        {"204 announcing a length",
         ReplyThenHang("HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n"),
         Outcome::Success(u"")},
        {"101", ReplyThenHang("HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n"),
         Outcome::Protocol(101)},
        {"199", ReplyThenHang("HTTP/1.1 199 Odd\r\nContent-Length: 3\r\n\r\n"),
         Outcome::Protocol(199)},
        {"304", ReplyThenHang("HTTP/1.1 304 Not Modified\r\nContent-Length: 3\r\n\r\n"),
         Outcome::Protocol(304)},
        {"301 with body", Reply("HTTP/1.1 301 Moved\r\nContent-Length: 4\r\n\r\nmove"),
         Outcome::Protocol(301, u"move")},
        {"300 until close", Reply("HTTP/1.1 300 Choices\r\n\r\na or b"),
         Outcome::Protocol(300, u"a or b")},
        {"407",
         Reply("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n"
               "Content-Length: 2\r\n\r\nno"),
         Outcome::Protocol(407, u"no")},
        {"404 empty", Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"),
         Outcome::Protocol(404)},
        {"600", Reply("HTTP/1.1 600 Beyond\r\nContent-Length: 1\r\n\r\n?"),
         Outcome::Protocol(600, u"?")},
        {"0", Reply("HTTP/1.1 0 Zero\r\nContent-Length: 0\r\n\r\n"), Outcome::Protocol(0)},
        {"code with letters", Reply("HTTP/1.1 2OO OK\r\nContent-Length: 2\r\n\r\nok"),
         Outcome::Protocol(0, u"ok")},
        {"no code", Reply("HTTP/1.1\r\nContent-Length: 0\r\n\r\n"), Outcome::Protocol(0)},
        {"not HTTP at all", Reply("hello there\r\n\r\nrest"), Outcome::Protocol(0, u"rest")},
        {"huge code", Reply("HTTP/1.1 99999999999 Big\r\nContent-Length: 0\r\n\r\n"),
         Outcome::Protocol(0)},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FetchFrom(c.script), c.expected);
    }
}

TEST(Status, FailureCarriesCodeStatusLineAndBody) {
    Outcome expected = Outcome::Protocol(500, u"{\"error\":\"down\"}");
    expected.statusLine = u"HTTP/1.1 500 Internal Server Error";
    EXPECT_EQ(
        FetchFrom(Reply("HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\n"
                        "Content-Length: 16\r\n\r\n{\"error\":\"down\"}")),
        expected);
}

TEST(Status, StatusLineBytesAboveAsciiBecomeReplacementCharacters) {
    Outcome expected = Outcome::Protocol(503);
    expected.statusLine = u"HTTP/1.1 503 \uFFFD\uFFFDr\u0001";
    EXPECT_EQ(FetchFrom(Reply("HTTP/1.1 503 \xC3\xA9r\x01\r\nContent-Length: 0\r\n\r\n")),
              expected);
}

TEST(Status, RedirectIsNotFollowed) {
    LoopbackPeer elsewhere(OkReply("", "elsewhere"));
    const std::string location = "http://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/x";
    LoopbackPeer peer(
        {Reply("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n")});
    EXPECT_EQ(Fetch(ConversionUrl(peer.Host())), Outcome::Protocol(302));
    EXPECT_EQ(peer.ConnectionCount(), 1u);
    EXPECT_EQ(elsewhere.ConnectionCount(), 0u);
}

TEST(Status, AuthenticationChallengeIsNotAnswered) {
    LoopbackPeer peer(
        {Reply("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
               "Content-Length: 6\r\n\r\ndenied")});
    EXPECT_EQ(Fetch(ConversionUrl(peer.Host())), Outcome::Protocol(401, u"denied"));
    EXPECT_EQ(peer.ConnectionCount(), 1u);
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("Authorization"), std::string::npos);
}

}  // namespace
}  // namespace indy_tests
