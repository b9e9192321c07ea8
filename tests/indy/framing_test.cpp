// Where a body ends, by each kind of framing.
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "platform/indy/id_http.h"
#include "tests/indy/exchange_helpers.h"
#include "tests/support/loopback_peer.h"

namespace indy_tests {
namespace {

using testing_support::PeerScript;
using namespace std::string_literals;

struct FramingCase {
    const char* name;
    PeerScript script;
    std::u16string body;
};

const std::string kOk = "HTTP/1.1 200 OK\r\n";

// In the chunked row, sizes 4, 5 and E (14) give "Wiki", "pedia" and " in\r\n\r\nchunks.", so a CR
// LF inside a chunk is data. A Content-Length of "3x" or "-1" is ignored, and the body runs until
// close.
TEST(Framing, EachFramingEndsTheBodyWhereItSays) {
    // Rows that end in silence show that the client stops where the framing
    // says and never waits for the server to close.
    const std::vector<FramingCase> cases = {
        {"length 0", ReplyThenHang(kOk + "Content-Length: 0\r\n\r\n"), u""},
        {"length, more bytes after it", ReplyThenHang(kOk + "Content-Length: 5\r\n\r\nhelloEXTRA"),
         u"hello"},
        {"length in any letter case, blanks trimmed",
         ReplyThenHang(kOk + "content-LENGTH:   3 \t\r\n\r\nabcdef"), u"abc"},
        {"first length header wins",
         ReplyThenHang(kOk + "Content-Length: 2\r\nContent-Length: 4\r\n\r\nabcd"), u"ab"},
        {"length that is not a number: until close",
         Reply(kOk + "Content-Length: 3x\r\n\r\nabcdef"), u"abcdef"},
        {"negative length: until close", Reply(kOk + "Content-Length: -1\r\n\r\nabc"), u"abc"},
        {"chunked with extensions and trailers",
         ReplyThenHang(
             kOk + "Transfer-Encoding: chunked\r\n\r\n4;name=value\r\nWiki\r\n 5 ; x=\"y;z\"\r\n"
                   "pedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nX-Trailer: t\r\n continued\r\n\r\n"),
         u"Wikipedia in\r\n\r\nchunks."},
        {"chunked in any case among codings, over a length",
         ReplyThenHang(kOk + "Transfer-Encoding: gzip, ChUnKeD\r\nContent-Length: 100\r\n\r\n"
                             "3\r\nabc\r\n0\r\n\r\n"),
         u"abc"},
        {"chunk sizes in upper and lower case hex",
         ReplyThenHang(kOk + "Transfer-Encoding: chunked\r\n\r\nb\r\n0123456789a\r\n0000\r\n\r\n"),
         u"0123456789a"},
        {"chunk lines ended by LF alone",
         ReplyThenHang(kOk + "Transfer-Encoding: chunked\n\n2\nab\n0\n\n"), u"ab"},
        {"multipart: up to the closing delimiter, rest of its line dropped",
         ReplyThenHang(kOk +
                       "Content-Type: multipart/mixed; boundary=XyZ\r\n\r\n--XyZ\r\n\r\npart\r\n"
                       "--XyZ--dropped\r\nafter the line"),
         u"--XyZ\r\n\r\npart\r\n--XyZ--"},
        {"multipart with a quoted boundary",
         ReplyThenHang(kOk + "Content-Type: multipart/form-data; boundary=\"a b\"\r\n\r\n"
                             "--a b\r\nx\r\n--a b--\r\n"),
         u"--a b\r\nx\r\n--a b--"},
        {"multipart closed before its delimiter: what arrived",
         Reply(kOk + "Content-Type: multipart/mixed; boundary=q\r\n\r\n--q\r\npart"),
         u"--q\r\npart"},
        {"multipart without a boundary: until close",
         Reply(kOk + "Content-Type: multipart/mixed\r\n\r\n----\r\nall"), u"----\r\nall"},
        {"length beats multipart",
         ReplyThenHang(
             kOk + "Content-Type: multipart/mixed; boundary=q\r\nContent-Length: 2\r\n\r\n--q--"),
         u"--"},
        {"no framing: until close", Reply(kOk + "\r\nuntil the end"), u"until the end"},
        {"until close, in pieces",
         {testing_support::Send(kOk + "\r\nfirst "),
          testing_support::Pause(std::chrono::milliseconds(50)), testing_support::Send("second"),
          testing_support::Close()},
         u"first second"},
        {"compressed body stays compressed",
         Reply(kOk + "Content-Encoding: gzip\r\nContent-Length: 4\r\n\r\n\x1F\x8B\x08\x00"s),
         std::u16string(u"\x1F\x8B\x08\0", 4)},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row expects text, so a network or protocol failure on any framing fails that row.
        EXPECT_EQ(FetchFrom(c.script), Outcome::Success(c.body));
    }
}

TEST(Framing, LargeBodiesEndWhereTheirFramingSaysAndKeepEveryCharacter) {
    // Past the size from which bodies are read in large reads, in UTF-8
    // sequences that the reads and the chunks cut anywhere; each read fresh
    // and into a text that held a longer one.
    const std::string unit = "ab\xE4\xB8\xAD";
    std::string body;
    std::u16string text;
    // Grows the body past 3 MiB and the expected text in step, five bytes for three units.
    while (body.size() < 3 * 1024 * 1024) {
        body += unit;
        text += u"ab\u4E2D";
    }
    std::string chunked = kOk +
                          "Content-Type: text/plain; charset=utf-8\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n";
    // 65537 mod 5 is 2, so successive chunk boundaries fall at different offsets inside the
    // five-byte unit, including inside the three-byte character.
    constexpr std::size_t kChunkBytes = 65537;
    for (std::size_t at = 0; at < body.size(); at += kChunkBytes) {
        const std::string chunk = body.substr(at, kChunkBytes);
        char size[16];
        // Writes the size as lowercase hex with no terminator; 65537 becomes "10001", and end
        // marks where the digits stop.
        const auto end = std::to_chars(size, size + sizeof size, chunk.size(), 16).ptr;
        // Each chunk carries the extension ";n=v", which must be skipped and must not reach the
        // text.
        chunked += std::string(size, end) + ";n=v\r\n" + chunk + "\r\n";
    }
    // Bytes after the last chunk and the empty trailer section must not reach the text.
    chunked += "0\r\n\r\nafter the reply";
    const std::vector<std::pair<const char*, PeerScript>> cases = {
        {"length, more bytes after it",
         ReplyThenHang(OkReply("Content-Type: text/plain; charset=utf-8\r\n", body) + "EXTRA")},
        {"chunked", ReplyThenHang(chunked)},
        {"until close", Reply(kOk + "Content-Type: text/plain; charset=utf-8\r\n\r\n" + body)},
    };
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing a multi-megabyte
        // Outcome.
        EXPECT_TRUE(FetchFrom(script) == Outcome::Success(text));
        testing_support::LoopbackPeer peer({script});
        indy::TIdHTTP http;
        http.ReadTimeout = kTestReadTimeout;
        // 4 Mi units, longer than the expected text of about 1.9 Mi units, so any unreplaced tail
        // would show as extra length.
        std::u16string content(4 * 1024 * 1024, u'x');
        http.Get(ConversionUrl(peer.Host()), content);
        EXPECT_TRUE(content == text) << content.size() << " units for " << text.size();
    }
}

TEST(Framing, SilenceShorterThanTheReadTimeoutIsNoFailure) {
    using std::chrono::milliseconds;
    // Each 150 ms pause is shorter than the 1000 ms read time-out given below, so the reply must
    // be assembled across the pauses. The final Hang comes only after all six body bytes, so
    // Content-Length ends the read.
    const PeerScript trickle = {testing_support::Send(kOk + "Content-Length: 6\r\n"),
                                testing_support::Pause(milliseconds(150)),
                                testing_support::Send("\r\nabc"),
                                testing_support::Pause(milliseconds(150)),
                                testing_support::Send("def"),
                                testing_support::Hang()};
    EXPECT_EQ(FetchFrom(trickle, milliseconds(1000)), Outcome::Success(u"abcdef"));
}

}  // namespace
}  // namespace indy_tests
