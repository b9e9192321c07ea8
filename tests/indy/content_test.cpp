// Get(url, content): the reply's text written into a text the caller keeps
// from one reply to the next.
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

const std::string kOk = "HTTP/1.1 200 OK\r\n";

// Whatever the kept text held before, shorter or longer, it holds the reply's
// text alone: in each framing, where the body turns into text as it arrives
// and where it is kept whole first.
TEST(Content, AKeptTextHoldsTheNewReplyAlone) {
    struct ContentCase {
        const char* name;
        PeerScript script;
        std::u16string text;
    };
    const std::vector<ContentCase> cases = {
        {"length, one character per byte",
         ReplyThenHang(OkReply("Content-Type: application/json\r\n", "{\"a\":\"\xC3\xA9\"}")),
         u"{\"a\":\"\u00C3\u00A9\"}"},
        {"length, utf-8",
         ReplyThenHang(OkReply("Content-Type: application/json; charset=utf-8\r\n",
                               "{\"a\":\"\xE4\xB8\xAD\"}")),
         u"{\"a\":\"\u4E2D\"}"},
        {"chunked",
         ReplyThenHang(
             kOk + "Content-Type: text/plain; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n"
                   "3\r\nab\xE4\r\n2\r\n\xB8\xAD\r\n0\r\n\r\n"),
         u"ab\u4E2D"},
        {"until close", Reply(kOk + "Content-Type: text/plain\r\n\r\ncaf\xE9"), u"caf\u00E9"},
        {"kept whole: xml", Reply(OkReply("Content-Type: application/xml\r\n", "<a>\xC3\xA9</a>")),
         u"<a>\u00E9</a>"},
        {"no body", ReplyThenHang("HTTP/1.1 204 No Content\r\n\r\n"), u""},
    };
    const std::vector<std::u16string> earlierTexts = {u"", u"x", std::u16string(1000, u'x')};
    for (const ContentCase& c : cases) {
        for (const std::u16string& earlier : earlierTexts) {
            SCOPED_TRACE(std::string(c.name) + ", over " + std::to_string(earlier.size()) +
                         " units");
            LoopbackPeer peer({c.script});
            indy::TIdHTTP http;
            http.ReadTimeout = kTestReadTimeout;
            std::u16string content = earlier;
            http.Get(ConversionUrl(peer.Host()), content);
            EXPECT_EQ(content, c.text);
        }
    }
}

TEST(Content, LeftEmptyWhenTheExchangeFails) {
    const std::u16string earlier(1000, u'x');
    {
        // Cut off inside the body, after part of it was written over the text.
        LoopbackPeer peer({Reply(kOk + "Content-Length: 10\r\n\r\nabc")});
        indy::TIdHTTP http;
        std::u16string content = earlier;
        EXPECT_THROW(http.Get(ConversionUrl(peer.Host()), content), indy::EIdException);
        EXPECT_EQ(content, u"");
    }
    {
        LoopbackPeer peer({Reply("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")});
        indy::TIdHTTP http;
        std::u16string content = earlier;
        try {
            http.Get(ConversionUrl(peer.Host()), content);
            ADD_FAILURE() << "a refused reply gave content";
        } catch (const indy::EIdHTTPProtocolException& refused) {
            EXPECT_EQ(refused.ErrorCode, 404);
            EXPECT_EQ(refused.ErrorMessage, u"gone");
        }
        EXPECT_EQ(content, u"");
    }
}

}  // namespace
}  // namespace indy_tests
