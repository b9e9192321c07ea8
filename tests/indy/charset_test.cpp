// Which character set turns the body into text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/indy/exchange_helpers.h"

namespace indy_tests {
namespace {

using namespace std::string_literals;

// headerLines are complete head lines, each ending in CRLF, and the empty string adds none. text
// is what the body must decode to.
struct CharsetCase {
    const char* name;
    std::string headerLines;
    std::string body;
    std::u16string text;
};

// The document names UTF-8 only in its meta element, and the body holds the three UTF-8 bytes of
// one CJK character.
const std::string kHtmlUtf8 =
    "<html><head><meta charset=\"utf-8\"></head><body>\xE4\xB8\xAD</body></html>";

// The cases fix the order of choice. An XML type decides by byte-order mark, then by its byte
// pattern, then by its declaration, and otherwise uses UTF-8, ignoring the header. HTML takes its
// first meta declaration outside comments over the header. Anything else takes the header's
// charset. Without a usable one, text/xml and +xml fall to us-ascii, with each byte outside it
// becoming U+FFFD, and the rest take one character per byte.
TEST(Charset, TheBodyIsDecodedByTheSetTheReplyNames) {
    const std::vector<CharsetCase> cases = {
        {"json without charset: one character per byte", "Content-Type: application/json\r\n",
         "{\"a\":\"\xC3\xA9\"}", u"{\"a\":\"\u00C3\u00A9\"}"},
        {"json with charset utf-8", "Content-Type: application/json; charset=utf-8\r\n",
         "{\"a\":\"\xC3\xA9\xE4\xB8\xAD\"}", u"{\"a\":\"\u00E9\u4E2D\"}"},
        {"quoted charset in upper case", "Content-Type: application/json; CHARSET=\"UTF-8\"\r\n",
         "\xC3\xA9", u"\u00E9"},
        {"charset on a continued header line",
         "Content-Type: application/json;\r\n\tcharset=utf-8\r\n", "\xC3\xA9", u"\u00E9"},
        {"no content type: one character per byte", "", "\xC3\xA9", u"\u00C3\u00A9"},
        {"unknown charset: one character per byte",
         "Content-Type: text/plain; charset=x-no-such-set\r\n", "\xC3\xA9", u"\u00C3\u00A9"},
        {"text/plain defaults to ISO-8859-1", "Content-Type: text/plain\r\n", "caf\xE9",
         u"caf\u00E9"},
        {"text/xml defaults to us-ascii", "Content-Type: text/xml\r\n", "<a>\xE9</a>",
         u"<a>\uFFFD</a>"},
        {"text subtype ending in +xml defaults to us-ascii", "Content-Type: text/foo+xml\r\n",
         "\xE9", u"\uFFFD"},
        {"text/xml with charset", "Content-Type: text/xml; charset=utf-8\r\n", "<a>\xC3\xA9</a>",
         u"<a>\u00E9</a>"},
        {"a mark outside XML stays", "Content-Type: text/plain; charset=utf-8\r\n",
         "\xEF\xBB\xBFok", u"\uFEFFok"},
        {"xml without mark or declaration: UTF-8", "Content-Type: application/xml\r\n",
         "<a>\xC3\xA9</a>", u"<a>\u00E9</a>"},
        {"xml ignores the header's charset",
         "Content-Type: application/xml; charset=iso-8859-1\r\n", "<a>\xC3\xA9</a>",
         u"<a>\u00E9</a>"},
        {"xml with UTF-8 mark, left out", "Content-Type: application/xml\r\n",
         "\xEF\xBB\xBF<a>\xC3\xA9</a>", u"<a>\u00E9</a>"},
        {"xml with UTF-16LE mark", "Content-Type: application/xml\r\n", "\xFF\xFE<\0a\0>\0\xE9\0"s,
         u"<a>\u00E9"},
        {"xml with UTF-16BE mark", "Content-Type: application/xml-dtd\r\n", "\xFE\xFF\0<\x4E\x2D"s,
         u"<\u4E2D"},
        {"xml in UTF-16LE without mark", "Content-Type: application/xml\r\n", "<\0?\0x\0"s, u"<?x"},
        {"xml with UCS-4 big-endian mark", "Content-Type: application/xml\r\n",
         "\0\0\xFE\xFF\0\0\0<\0\x01\xF6\0"s, u"<\U0001F600"},
        {"xml with UCS-4 little-endian mark", "Content-Type: application/xml\r\n",
         "\xFF\xFE\0\0<\0\0\0\xE9\0\0\0"s, u"<\u00E9"},
        {"xml with UCS-4 2143 mark", "Content-Type: application/xml\r\n", "\0\0\xFF\xFE\0\0<\0"s,
         u"<"},
        {"xml with UCS-4 3412 mark", "Content-Type: application/xml\r\n", "\xFE\xFF\0\0\0<\0\0"s,
         u"<"},
        {"xml in UCS-4 without mark, bad unit", "Content-Type: application/xml\r\n",
         "\0\0\0<\x7F\0\0\0\0\0"s, u"<\uFFFD\uFFFD"},
        {"xml declaration names the set", "Content-Type: application/xml\r\n",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
         u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\u00E9</a>"},
        {"xml declaration in single quotes, +xml type", "Content-Type: application/atom+xml\r\n",
         "<?xml version='1.0' encoding='us-ascii'?>\xE9",
         u"<?xml version='1.0' encoding='us-ascii'?>\uFFFD"},
        {"malformed declaration: UTF-8", "Content-Type: application/xml\r\n",
         "<?xml version=1.0 encoding=\"ISO-8859-1\"?>\xC3\xA9",
         u"<?xml version=1.0 encoding=\"ISO-8859-1\"?>\u00E9"},
        {"html meta charset", "Content-Type: text/html\r\n", kHtmlUtf8,
         u"<html><head><meta charset=\"utf-8\"></head><body>\u4E2D</body></html>"},
        {"html meta replaces the header's charset",
         "Content-Type: text/html; charset=iso-8859-1\r\n",
         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\xC3\xA9",
         u"<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\u00E9"},
        {"html unquoted meta charset", "Content-Type: text/html-sandboxed\r\n",
         "<meta charset=utf-8>\xC3\xA9", u"<meta charset=utf-8>\u00E9"},
        {"html without meta: ISO-8859-1", "Content-Type: text/html\r\n", "<p>\xC3\xA9",
         u"<p>\u00C3\u00A9"},
        {"html meta inside a comment does not count", "Content-Type: text/html\r\n",
         "<!-- <meta charset=utf-8> -->\xC3\xA9", u"<!-- <meta charset=utf-8> -->\u00C3\u00A9"},
        {"html unterminated meta", "Content-Type: text/html\r\n", "<meta charset=\"utf-8",
         u"<meta charset=\"utf-8"},
        {"html first declaration wins", "Content-Type: text/html\r\n",
         "<meta charset=utf-8><meta charset=iso-8859-1>\xC3\xA9",
         u"<meta charset=utf-8><meta charset=iso-8859-1>\u00E9"},
        {"xhtml follows the XML rules", "Content-Type: application/xhtml+xml\r\n",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><meta charset=\"iso-8859-1\"/>\xC3\xA9",
         u"<?xml version=\"1.0\" encoding=\"utf-8\"?><meta charset=\"iso-8859-1\"/>\u00E9"},
    };
    // SCOPED_TRACE labels any failure with the case name, since every case runs in this one test.
    for (const CharsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FetchFrom(Reply(OkReply(c.headerLines, c.body))), Outcome::Success(c.text));
    }
}

TEST(Charset, ALengthBodyArrivingInPiecesIsDecodedAsAWhole) {
    // Cut inside a three-byte sequence and inside a four-byte one, and an
    // ill-formed sequence cut before its bad byte.
    using testing_support::Pause;
    using testing_support::Send;
    // The 12 bytes are "a", the three of U+4E2D, the four of U+1F600, the two-byte start E4 BD and
    // "Az". E4 BD followed by "A" is ill-formed, so it becomes one U+FFFD.
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Content-Length: 12\r\n\r\n";
    // The pauses make each piece likely to arrive in a separate read, so a sequence really is
    // split across reads.
    const std::chrono::milliseconds gap(30);
    // Hang keeps the connection open after the last byte, so the body must end by its length, not
    // by the peer closing.
    const testing_support::PeerScript script = {
        Send(head + "a\xE4"), Pause(gap), Send("\xB8"),     Pause(gap),
        Send("\xAD\xF0\x9F"), Pause(gap), Send("\x98\x80"), Pause(gap),
        Send("\xE4\xBD"),     Pause(gap), Send("Az"),       testing_support::Hang()};
    EXPECT_EQ(FetchFrom(script), Outcome::Success(u"a\u4E2D\U0001F600\uFFFDAz"));
}

TEST(Charset, AChunkedBodyIsDecodedByItsHeadOrElseByItsTrailers) {
    // Trailers join the headers before the body is decoded; the first header
    // of a name counts, so a trailer names the type only where the head
    // names none.
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n";
    // The leading CRLF ends the head; then come two one-byte chunks holding C3 and A9 and the
    // zero-size last chunk, which leaves the trailer section open.
    const std::string body = "\r\n1\r\n\xC3\r\n1\r\n\xA9\r\n0\r\n";
    const std::string utf8 = "Content-Type: text/plain; charset=utf-8\r\n";
    const std::string latin1 = "Content-Type: text/plain\r\n";
    // The four replies: head charset only, head type against a trailer charset (the head wins),
    // trailer only, and neither (one character per byte).
    EXPECT_EQ(FetchFrom(Reply(chunked + utf8 + body + "\r\n")), Outcome::Success(u"\u00E9"));
    EXPECT_EQ(FetchFrom(Reply(chunked + latin1 + body + utf8 + "\r\n")),
              Outcome::Success(u"\u00C3\u00A9"));
    EXPECT_EQ(FetchFrom(Reply(chunked + body + utf8 + "\r\n")), Outcome::Success(u"\u00E9"));
    EXPECT_EQ(FetchFrom(Reply(chunked + body + "\r\n")), Outcome::Success(u"\u00C3\u00A9"));
}

// A failing status still carries its body, decoded by the same charset rules and reported with the
// status code.
TEST(Charset, FailureBodyIsDecodedLikeASuccessfulOne) {
    EXPECT_EQ(
        FetchFrom(Reply("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
                        "Content-Length: 3\r\n\r\n\xE4\xB8\xAD")),
        Outcome::Protocol(400, u"\u4E2D"));
}

}  // namespace
}  // namespace indy_tests
