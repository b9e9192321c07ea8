// What goes on the wire: the request line, the four headers, and how typed
// text becomes the request target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/indy/id_http.h"
#include "platform/indy/request_writer.h"
#include "platform/indy/url.h"
#include "tests/indy/exchange_helpers.h"
#include "tests/support/loopback_peer.h"

namespace indy_tests {
namespace {

using testing_support::LoopbackPeer;

const std::string kOk = OkReply("", "{}");

std::string HeadersAfterTarget(const LoopbackPeer& peer) {
    return " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.Port()) +
           "\r\n"
           "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
           "Accept-Encoding: identity\r\n"
           "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)\r\n"
           "\r\n";
}

// The request as the service receives it for a given address on the peer.
std::string RequestFor(LoopbackPeer& peer, const std::u16string& url) {
    EXPECT_EQ(Fetch(url), Outcome::Success(u"{}"));
    const std::vector<std::string> requests = peer.Requests();
    return requests.empty() ? std::string() : requests.front();
}

TEST(RequestBytes, DefaultConversionRequestIsExact) {
    LoopbackPeer peer(kOk);
    EXPECT_EQ(RequestFor(peer, ConversionUrl(peer.Host())),
              "GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100" +
                  HeadersAfterTarget(peer));
    EXPECT_EQ(peer.ConnectionCount(), 1u);
}

TEST(RequestBytes, TypedAmountReachesTheTargetByTheByteRules) {
    struct Case {
        std::u16string amount;
        std::string targetEnd;
    };
    const std::vector<Case> cases = {
        {u"1 000", "amount=1 000"},
        {u"100#fragment", "amount=100"},
        {u"1#2#3", "amount=1"},
        {u"一百", "amount=??"},
        {u"\U0001F600", "amount=??"},
        {u"", "amount="},
        {u"5?x=1", "amount=5?x=1"},
        {u"1\r\nX-Injected: yes", "amount=1%0D%0AX-Injected: yes"},
        {std::u16string(u"1\0"
                        u"2",
                        3),
         "amount=1%002"},
        {u"\t\x7F", "amount=%09%7F"},
        {u"%41", "amount=%41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.targetEnd);
        LoopbackPeer peer(kOk);
        EXPECT_EQ(RequestFor(peer, ConversionUrl(peer.Host(), c.amount)),
                  "GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&" + c.targetEnd +
                      HeadersAfterTarget(peer));
    }
}

TEST(RequestBytes, AddressShapesGiveTheirTargets) {
    struct Case {
        std::u16string beforeHost;
        std::u16string afterHost;
        std::string target;
    };
    const std::vector<Case> cases = {
        {u"http://", u"", "/"},
        {u"http://", u"?q=1", "/?q=1"},
        {u"HTTP://", u"/p", "/p"},
        {u"hTtP://", u"/a/b?c=d#e", "/a/b?c=d"},
        // A "#" before any "?" starts the fragment: the rest is never sent.
        {u"http://", u"/p#x?q=1", "/p"},
        {u"http://", u"#x", "/"},
        {u"http://", u"/p?", "/p?"},
        {u"http://", u"/a b", "/a b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        LoopbackPeer peer(kOk);
        EXPECT_EQ(RequestFor(peer, c.beforeHost + peer.Host() + c.afterHost),
                  "GET " + c.target + HeadersAfterTarget(peer));
    }
}

TEST(RequestBytes, HostHeaderNamesThePortOnlyWhenItIsNot80) {
    struct Case {
        std::u16string url;
        std::string hostLine;
    };
    const std::vector<Case> cases = {
        {u"http://example.org/", "Host: example.org\r\n"},
        {u"http://example.org:80/", "Host: example.org\r\n"},
        {u"http://Example.ORG:8080/", "Host: Example.ORG:8080\r\n"},
        {u"http://10.0.0.1:08631/", "Host: 10.0.0.1:8631\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostLine);
        const std::string request = indy::ComposeRequest(indy::ParseHttpAddress(c.url), kUserAgent);
        EXPECT_NE(request.find("\r\n" + c.hostLine), std::string::npos) << request;
    }
}

TEST(RequestBytes, AddressesThatCannotBeSentFailBeforeAnyConnection) {
    const std::vector<std::u16string> urls = {
        u"https://127.0.0.1/",
        u"ftp://127.0.0.1/",
        u"127.0.0.1/microservice",
        u"http:///path",
        u"http://:8631/",
        u"http://127.0.0.1:abc/",
        u"http://127.0.0.1:0/",
        u"http://127.0.0.1:65536/",
        u"http://127.0.0.1:/",
        u"http://127.0.0.1:-1/",
        u"http://user@127.0.0.1:x/",
        u"",
    };
    for (const std::u16string& url : urls) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(url.begin(), url.end())));
        EXPECT_EQ(Fetch(url), Outcome::Network());
    }
}

TEST(RequestBytes, CookiesAndCredentialsAreNeverSent) {
    const std::string challenge =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
        "Set-Cookie: session=abc\r\nContent-Length: 0\r\n\r\n";
    LoopbackPeer peer({Reply(challenge), Reply(challenge)});
    indy::TIdHTTP http;
    http.Request.UserAgent = kUserAgent;
    EXPECT_THROW(http.Get(ConversionUrl(peer.Host())), indy::EIdHTTPProtocolException);
    EXPECT_THROW(http.Get(ConversionUrl(peer.Host())), indy::EIdHTTPProtocolException);
    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const std::string& request : requests) {
        EXPECT_EQ(request.find("Cookie"), std::string::npos);
        EXPECT_EQ(request.find("Authorization"), std::string::npos);
        EXPECT_EQ(request, requests.front());
    }
}

}  // namespace
}  // namespace indy_tests
