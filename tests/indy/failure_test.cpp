// Replies cut off, limits broken, silence, and servers that are not there:
// each is a failure of the network layer, never a hang or a partial text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "platform/indy/socket.h"
#include "tests/indy/exchange_helpers.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/refusing_port.h"

namespace indy_tests {
namespace {

using std::chrono::milliseconds;
using testing_support::Close;
using testing_support::Hang;
using testing_support::PeerScript;
using testing_support::Repeat;
using testing_support::Reset;
using testing_support::Send;

struct FailureCase {
    const char* name;
    PeerScript script;
};

const std::string kOk = "HTTP/1.1 200 OK\r\n";
// A chunked head with no chunks yet; rows append sizes, data or trailers after it.
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";

// Each row gets a fresh peer and the default read time-out. A row that yields text or a protocol
// failure fails the comparison, because the expected Outcome has kind NetworkFailure.
void ExpectNetworkFailures(const std::vector<FailureCase>& cases) {
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FetchFrom(c.script), Outcome::Network());
    }
}

// Each peer sends a prefix of a reply and then closes or resets, so the stream ends before the
// framing says the reply is over. After the 100 reply the client still waits for a final one. The
// 500 row shows that a short failure body counts as a network failure, not a protocol one.
TEST(Failure, ReplyCutOffAnywhereBeforeItsEnd) {
    ExpectNetworkFailures({
        {"closed at once", {Close()}},
        {"reset at once", {Reset()}},
        {"inside the status line", Reply("HTTP/1.1 2")},
        {"after the status line", Reply(kOk)},
        {"inside a header line", Reply(kOk + "Content-Le")},
        {"before the empty line", Reply(kOk + "Content-Length: 5\r\n")},
        {"after a 100 reply", Reply("HTTP/1.1 100 Continue\r\n\r\n")},
        {"short of its length", Reply(kOk + "Content-Length: 10\r\n\r\nabc")},
        {"reset inside its length", {Send(kOk + "Content-Length: 10\r\n\r\nabc"), Reset()}},
        {"before a chunk size", Reply(kChunked)},
        {"inside a chunk size line", Reply(kChunked + "1")},
        {"inside a chunk", Reply(kChunked + "5\r\nab")},
        {"before a chunk's line end", Reply(kChunked + "2\r\nab")},
        {"before the trailers end", Reply(kChunked + "0\r\n")},
        {"inside the trailers", Reply(kChunked + "0\r\nX-T: 1\r\n")},
        {"failure reply short of its length",
         Reply("HTTP/1.1 500 Oops\r\nContent-Length: 9\r\n\r\nab")},
    });
}

// Chunk sizes that are not bare hex digits: empty, letters, a leading sign, or only an extension.
// None of them is read as zero or as a number.
TEST(Failure, ChunkSizeThatIsNoNumber) {
    ExpectNetworkFailures({
        {"letters", Reply(kChunked + "zz\r\nab\r\n0\r\n\r\n")},
        {"empty", Reply(kChunked + "\r\nab\r\n0\r\n\r\n")},
        {"only an extension", Reply(kChunked + ";x\r\n0\r\n\r\n")},
        {"signed", Reply(kChunked + "+2\r\nab\r\n0\r\n\r\n")},
    });
}

TEST(Failure, LimitsOnLinesHeadersAndBodies) {
    // kMaxLineBytes bytes of value alone, so any line that carries it plus a prefix is past the
    // line limit.
    const std::string longValue(indy::kMaxLineBytes, 'v');
    // Chunk size 100000 in hex is 1048576, exactly this many bytes, so each repeated chunk row is
    // well framed and only the running total breaks the body limit.
    const std::string megabyte(1024 * 1024, 'b');
    ExpectNetworkFailures({
        {"status line over the limit", ReplyThenHang("HTTP/1.1 200 " + longValue)},
        {"header line over the limit", ReplyThenHang(kOk + "X-Long: " + longValue + "\r\n\r\n")},
        {"one header line too many", ReplyThenHang(kOk +
                                                   [] {
                                                       // i runs from 0 to kMaxHeaderLines inclusive, which
                                                       // builds kMaxHeaderLines + 1 lines, one more than
                                                       // the limit.
                                                       std::string lines;
                                                       for (std::size_t i = 0;
                                                            i <= indy::kMaxHeaderLines; ++i) {
                                                           lines +=
                                                               "X-H: " + std::to_string(i) + "\r\n";
                                                       }
                                                       return lines;
                                                   }() +
                                                   "\r\n")},
        {"endless header lines", {Send(kOk), Repeat("X-Endless: yes\r\n", 1'000'000), Hang()}},
        {"trailers beyond the header-line limit",
         {Send(kChunked + "0\r\n"), Repeat("X-T: t\r\n", 1'000'000), Hang()}},
        {"endless interim replies", {Repeat("HTTP/1.1 100 Continue\r\n\r\n", 1'000'000), Hang()}},
        {"length over the limit",
         ReplyThenHang(kOk + "Content-Length: " + std::to_string(indy::kMaxBodyBytes + 1) +
                       "\r\n\r\n")},
        {"length of many digits",
         ReplyThenHang(kOk + "Content-Length: 99999999999999999999999\r\n\r\n")},
        {"chunk size FFFFFFFFFFFFFFFF", ReplyThenHang(kChunked + "FFFFFFFFFFFFFFFF\r\n")},
        {"chunk size overflowing any integer",
         ReplyThenHang(kChunked + "1" + std::string(40, '0') + "\r\n")},
        {"chunk size line over the limit",
         ReplyThenHang(kChunked + std::string(indy::kMaxLineBytes + 2, '0'))},
        {"chunk extension over the limit", ReplyThenHang(kChunked + "1;" + longValue + "\r\n")},
        {"chunks adding up to more than the limit",
         {Send(kChunked), Repeat("100000\r\n" + megabyte + "\r\n", 17), Hang()}},
        {"body until close over the limit", {Send(kOk + "\r\n"), Repeat(megabyte, 17), Close()}},
        {"multipart over the limit",
         {Send(kOk + "Content-Type: multipart/mixed; boundary=b\r\n\r\n"), Repeat(megabyte, 17),
          Hang()}},
        {"line after the multipart delimiter over the limit",
         {Send(kOk + "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b--"),
          Repeat(longValue, 2), Hang()}},
    });
}

// The counterpart of the limits test: lines, header counts and bodies exactly at each limit must
// still give text.
TEST(Failure, LinesAndBodiesRightAtTheLimitsAreAccepted) {
    // Sized so that "X-Long: " plus the value is exactly kMaxLineBytes, with the line end not
    // counted.
    const std::string longValue(indy::kMaxLineBytes - std::string("X-Long: ").size(), 'v');
    // With X-Long and Content-Length, exactly kMaxHeaderLines header lines.
    std::string headers;
    // Starts at 2 because X-Long and the Content-Length line added by OkReply take two of the
    // kMaxHeaderLines lines.
    for (std::size_t i = 2; i < indy::kMaxHeaderLines; ++i) {
        headers += "X-H: " + std::to_string(i) + "\r\n";
    }
    const std::string body(indy::kMaxBodyBytes, 'b');
    EXPECT_EQ(FetchFrom(Reply(OkReply("X-Long: " + longValue + "\r\n" + headers, "ok"))),
              Outcome::Success(u"ok"));
    std::string chunks = kChunked;
    constexpr std::size_t kChunkBytes = 1024 * 1024;
    // Every chunk declares 100000 hex, 1048576 bytes, which matches kChunkBytes.
    for (std::size_t at = 0; at < body.size(); at += kChunkBytes) {
        chunks += "100000\r\n" + body.substr(at, kChunkBytes) + "\r\n";
    }
    const std::vector<std::pair<const char*, PeerScript>> bodies = {
        {"length", Reply(OkReply("", body))},
        {"chunked", Reply(chunks + "0\r\n\r\n")},
        {"until close", Reply(kOk + "\r\n" + body)},
    };
    // Only kind and size are checked, which keeps a failure from printing a body of kMaxBodyBytes.
    // Each single-byte 'b' becomes one UTF-16 unit, so the size shows that every byte was kept.
    for (const auto& [name, script] : bodies) {
        SCOPED_TRACE(name);
        const Outcome big = FetchFrom(script);
        EXPECT_EQ(big.kind, Outcome::Kind::Text);
        EXPECT_EQ(big.text.size(), indy::kMaxBodyBytes);
    }
}

TEST(Failure, SilencePastTheReadTimeout) {
    struct SilenceCase {
        const char* name;
        PeerScript script;
    };
    const std::vector<SilenceCase> cases = {
        {"no reply at all", {Hang()}},
        {"inside the head", ReplyThenHang(kOk + "Content-Type: text/plain\r\n")},
        {"inside the body", ReplyThenHang(kOk + "Content-Length: 4\r\n\r\nab")},
        {"body until close that never closes", ReplyThenHang(kOk + "\r\nsome")},
    };
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With a 200 ms read time-out each case ends quickly. Every script leaves the connection
        // open and silent, so only the time-out can end the Get.
        EXPECT_EQ(FetchFrom(c.script, milliseconds(200)), Outcome::Network());
    }
}

TEST(Failure, ReplySpreadPastTheReplyTimeout) {
    // A byte every 50 ms is never silence for the read time-out; the limit on
    // the whole reply still ends the exchange, and only when it is too short.
    const std::string reply = OkReply("", "abcdef");
    // The reply is 44 bytes (17 for the status line, 21 for the Content-Length line and the empty
    // line, 6 for the body). Sent one byte per 50 ms, it takes about 2.2 s in all.
    PeerScript trickle;
    for (const char byte : reply) {
        trickle.push_back(Send(std::string(1, byte)));
        trickle.push_back(testing_support::Pause(milliseconds(50)));
    }
    // 300 ms is far short of the roughly 2.2 s the reply needs, so it fails; 20 s leaves room to
    // spare, so it succeeds.
    for (const auto& [replyTimeout, expected] :
         {std::pair{milliseconds(300), Outcome::Network()},
          std::pair{milliseconds(20'000), Outcome::Success(u"abcdef")}}) {
        SCOPED_TRACE(replyTimeout.count());
        testing_support::LoopbackPeer peer({trickle});
        indy::TIdHTTP http;
        // Far above the 50 ms gaps, so no single read ever times out; only ReplyTimeout can end
        // the exchange.
        http.ReadTimeout = milliseconds(1000);
        http.ReplyTimeout = replyTimeout;
        // Starts as a network failure, so an EIdException that is caught and swallowed leaves it
        // there.
        Outcome outcome = Outcome::Network();
        try {
            outcome = Outcome::Success(http.Get(ConversionUrl(peer.Host())));
        } catch (const indy::EIdException&) {
        }
        EXPECT_EQ(outcome, expected);
    }
}

TEST(Failure, NobodyListening) {
    const testing_support::RefusingPort nobody;
    // Fetch is called directly, since there is no peer to script.
    EXPECT_EQ(Fetch(ConversionUrl(nobody.Host())), Outcome::Network());
}

TEST(Failure, NameThatDoesNotResolve) {
    // A label longer than 63 characters is refused by the resolver itself,
    // so that no name server is asked: tests talk to loopback only.
    EXPECT_EQ(Fetch(u"http://" + std::u16string(64, u'a') + u".invalid/microservice/currency"),
              Outcome::Network());
}

}  // namespace
}  // namespace indy_tests
