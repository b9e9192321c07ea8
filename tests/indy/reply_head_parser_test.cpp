// The reply head parser on its own, and the whole reply reading driven by
// in-memory byte sources: every split point and every cut-off point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/indy/byte_source.h"
#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "platform/indy/reply_head_parser.h"
#include "platform/indy/reply_reader.h"

namespace indy_tests {
namespace {

using indy::HeaderLine;
using indy::HeadError;
using indy::ParseStatus;
using indy::ReplyHead;

using Slots = std::array<HeaderLine, indy::kMaxHeaderLines>;

// A head with doubled and trailing blanks, a folded line, a line with no colon ended by LF alone,
// and a header with an empty value.
const std::string kHead =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type:  text/plain ; charset=utf-8\t\r\n"
    "X-Folded: first\r\n"
    " \t second \r\n"
    "no colon here\n"
    "Empty:\r\n"
    "\r\n";

TEST(ReplyHeadParser, EveryPrefixNeedsMoreAndTheWholeHeadCompletes) {
    Slots slots;
    ReplyHead head;
    // Every proper prefix, from the empty one to one missing only the final CR LF, must ask for
    // more bytes rather than complete or fail.
    for (std::size_t length = 0; length < kHead.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(indy::ParseReplyHead(std::string_view(kHead).substr(0, length), slots, head),
                  ParseStatus::NeedMore);
    }
    const std::string withBody = kHead + "body bytes";
    ASSERT_EQ(indy::ParseReplyHead(withBody, slots, head), ParseStatus::Complete);
    EXPECT_EQ(head.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.statusCode, 200);
    // Bytes after the empty line are not part of the head, so length is the offset where the body
    // begins.
    EXPECT_EQ(head.length, kHead.size());
    // The folded line keeps a slot of its own, marked as a continuation, instead of being merged
    // into X-Folded. That gives five slots for the five lines between the status line and the
    // empty line.
    ASSERT_EQ(head.headers.lineCount, 5u);
    EXPECT_EQ(slots[0].name, "Content-Type");
    // Blanks around the value are trimmed, and the blanks inside it are kept.
    EXPECT_EQ(slots[0].value, "text/plain ; charset=utf-8");
    EXPECT_EQ(slots[1].value, "first");
    EXPECT_TRUE(slots[2].continuation);
    EXPECT_EQ(slots[2].value, "second");
    EXPECT_EQ(slots[3].name, "no colon here");
    EXPECT_EQ(slots[3].value, "");
    EXPECT_EQ(slots[4].name, "Empty");
}

TEST(ReplyHeadParser, OutputsAreResetOnEveryCall) {
    Slots slots;
    ReplyHead head;
    ASSERT_EQ(indy::ParseReplyHead(kHead, slots, head), ParseStatus::Complete);
    // A later call with a shorter input clears every field that the earlier Complete set, so a
    // caller retrying with more bytes never sees stale values.
    EXPECT_EQ(indy::ParseReplyHead("HTTP/1.1 404 N", slots, head), ParseStatus::NeedMore);
    EXPECT_EQ(head.statusCode, 0);
    EXPECT_EQ(head.statusLine, "");
    EXPECT_EQ(head.length, 0u);
    EXPECT_EQ(head.headers.lineCount, 0u);
}

TEST(ReplyHeadParser, StatusCodeIsTheSecondFieldCutAtItsFirstDot) {
    struct Case {
        std::string statusLine;
        int code;
    };
    // "302.5" is cut at the dot. A code that is empty, signed, past 2147483647 or preceded by a
    // second blank gives 0. "ICY" shows that the protocol name is not checked.
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK", 200},      {"HTTP/1.0 404", 404},
        {"HTTP/1.1 302.5 Found", 302}, {"HTTP/1.1 .5 x", 0},
        {"HTTP/1.1 abc", 0},           {"HTTP/1.1", 0},
        {"HTTP/1.1  200 OK", 0},       {"HTTP/1.1 -200 x", 0},
        {"HTTP/1.1 +200 x", 0},        {"HTTP/1.1 2147483647 x", 2147483647},
        {"HTTP/1.1 2147483648 x", 0},  {"", 0},
        {"ICY 200 OK", 200},
    };
    Slots slots;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusLine);
        ReplyHead head;
        // A status line plus an empty line is a complete head, so a code the parser cannot use
        // gives 0 rather than an error.
        ASSERT_EQ(indy::ParseReplyHead(c.statusLine + "\r\n\r\n", slots, head),
                  ParseStatus::Complete);
        EXPECT_EQ(head.statusCode, c.code);
    }
}

TEST(ReplyHeadParser, LimitsAreNamedAndFoundWithoutALineEnd) {
    Slots slots;
    ReplyHead head;
    const std::string longLine(indy::kMaxLineBytes + 2, 'x');
    // kMaxLineBytes + 2 bytes with no line end at all still fail with LineTooLong, without waiting
    // for CR LF.
    EXPECT_EQ(indy::ParseReplyHead(longLine, slots, head), ParseStatus::Error);
    EXPECT_EQ(head.headers.error, HeadError::LineTooLong);
    EXPECT_EQ(indy::ParseReplyHead("HTTP/1.1 200 OK\r\nX: " + longLine, slots, head),
              ParseStatus::Error);
    EXPECT_EQ(head.headers.error, HeadError::LineTooLong);

    std::string full = "HTTP/1.1 200 OK\r\n";
    for (std::size_t i = 0; i < indy::kMaxHeaderLines; ++i) {
        full += "X: y\r\n";
    }
    EXPECT_EQ(indy::ParseReplyHead(full + "\r\n", slots, head), ParseStatus::Complete);
    // With exactly kMaxHeaderLines lines, a lone CR may still begin the empty line, so the parser
    // needs more. Any other byte begins one line too many and fails at once.
    EXPECT_EQ(indy::ParseReplyHead(full + "\r", slots, head), ParseStatus::NeedMore);
    EXPECT_EQ(indy::ParseReplyHead(full + "Z", slots, head), ParseStatus::Error);
    EXPECT_EQ(head.headers.error, HeadError::TooManyHeaderLines);

    std::array<HeaderLine, 2> fewSlots;
    // The size of the slot array bounds the lines too: three headers given two slots fail the same
    // way.
    EXPECT_EQ(
        indy::ParseReplyHead("HTTP/1.1 200 OK\r\nA: 1\r\nB: 2\r\nC: 3\r\n\r\n", fewSlots, head),
        ParseStatus::Error);
    EXPECT_EQ(head.headers.error, HeadError::TooManyHeaderLines);
}

// Hands out its bytes `step` at a time.
class MemorySource : public indy::ByteSource {
  public:
    MemorySource(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        // Never more than step, what is left or capacity. Once the bytes are used up this returns
        // 0, which the cut-off test relies on as the end of the stream.
        const std::size_t count = std::min({capacity, step_, bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, count, buffer);
        at_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::size_t step_;
    std::size_t at_ = 0;
};

// Each gives "hello world": after an interim 100 reply, through chunks with an extension and a
// trailer, and in a 500 reply whose body still becomes text.
const std::vector<std::string> kCompleteReplies = {
    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world",
    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n6\r\n world\r\n0\r\n"
    "T: 1\r\n\r\n",
    "HTTP/1.1 500 Oops\r\nContent-Length: 11\r\n\r\nhello world",
};

TEST(ReplyReader, ReadsTheSameReplyHoweverItIsSplit) {
    for (const std::string& reply : kCompleteReplies) {
        // Steps 1, 2 and 7 split the reply at every byte or at uneven places; the whole size
        // delivers it in one read.
        for (const std::size_t step :
             {std::size_t{1}, std::size_t{2}, std::size_t{7}, reply.size()}) {
            SCOPED_TRACE(reply + " in pieces of " + std::to_string(step));
            MemorySource source(reply, step);
            std::u16string text;
            indy::ReadReply(source, text);
            EXPECT_EQ(text, u"hello world");
        }
    }
    const std::string multipart =
        "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=abab\r\n\r\n"
        "--aba--abab--abab-- rest\r\nnever read";
    MemorySource source(multipart, 1);
    std::u16string text;
    indy::ReadReply(source, text);
    // "--aba" is a partial match broken by the next '-', which must restart matching so that
    // "--abab--" starting at byte 5 is still found. The rest of that line is dropped.
    EXPECT_EQ(text, u"--aba--abab--");
}

TEST(ReplyReader, EveryCutOffBeforeTheEndFails) {
    for (const std::string& reply : kCompleteReplies) {
        for (std::size_t length = 0; length < reply.size(); ++length) {
            SCOPED_TRACE(reply.substr(0, length));
            // Every length from 0 to one short of the whole, read three bytes at a time; each must
            // throw rather than return partial text.
            MemorySource source(reply.substr(0, length), 3);
            std::u16string text;
            EXPECT_THROW(indy::ReadReply(source, text), indy::EIdException);
        }
    }
}

}  // namespace
}  // namespace indy_tests
