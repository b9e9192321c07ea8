/*
 * Runs whole queries against a peer on loopback that answers with one scripted reply and records
 * what it was sent. A query gives an outcome only for a complete 200 reply whose body reads as the
 * expected JSON. Any other status, a redirect, a body shorter than its Content-Length, an empty or
 * compressed body and a port that refuses all give nothing. The request line is checked byte for
 * byte, including what becomes of control characters typed into the amount. The probe request is
 * sent and its reply dropped, whatever comes back and even when nobody answers.
 */
#include <gtest/gtest.h>

#include "conversion/conversion_query.h"
#include "conversion/service_exchange.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/refusing_port.h"

namespace conversion {
namespace {

using testing_support::LoopbackPeer;
using testing_support::RefusingPort;

constexpr std::string_view kExample1Body =
    R"({"retData":{"date":"2015-04-22","time":"07:00:00","fromCurrency":"CNY","amount":100,)"
    R"("toCurrency":"USD","currency":0.1613,"convertedamount":16.13}})";

// Gives a reply whose Content-Length matches its body, so that only the status line and the
// headers make a reply fail.
std::string Reply(std::string_view head, std::string_view body) {
    return std::string(head) + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

TEST(QueryConversionExchange, DefaultInputsSendTheExactRequestAndReadTheReply) {
    LoopbackPeer peer(
        Reply("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", kExample1Body));
    // The result text puts the name before the blank of each entry beside the amount, the
    // converted amount and the rate, and the date text takes the body's date.
    const auto outcome = QueryConversion(u"人民币 CNY", u"美元 USD", u"100", peer.Host());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ResultText, u"100人民币 可兑换16.13美元 \r\n汇率 0.1613");
    EXPECT_EQ(outcome->DateText, u"数据参考时间:2015-04-22");

    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        requests[0],
        "GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100 HTTP/1.1\r\n"
        "Host: 127.0.0.1:" +
            std::to_string(peer.Port()) +
            "\r\n"
            "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
            "Accept-Encoding: identity\r\n"
            "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)\r\n"
            "\r\n");
}

TEST(QueryConversionExchange, AFailingExchangeGivesNothing) {
    const std::string replies[] = {
        Reply("HTTP/1.1 500 Internal Server Error\r\n", kExample1Body),
        Reply("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\n", kExample1Body),
        "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + std::string(kExample1Body),
        "HTTP/1.1 204 No Content\r\n\r\n",
        // Compressed bodies are never decoded: the gzip bytes are no JSON.
        Reply("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n", "\x1f\x8b\x08\x00garbage"),
    };
    for (const std::string& reply : replies) {
        LoopbackPeer peer(reply);
        EXPECT_FALSE(QueryConversion(u"人民币 CNY", u"美元 USD", u"100", peer.Host())) << reply;
    }
    const RefusingPort nobody;
    EXPECT_FALSE(QueryConversion(u"人民币 CNY", u"美元 USD", u"100", nobody.Host()));
}

TEST(QueryConversionExchange, TypedControlCharactersCannotAddHeaders) {
    LoopbackPeer peer(Reply("HTTP/1.1 200 OK\r\n", kExample1Body));
    // CR and LF are percent-encoded, the character outside ASCII becomes '?', and everything from
    // '#' on is cut. The whole entry therefore stays inside the request line and adds no header.
    EXPECT_TRUE(
        QueryConversion(u"人民币 CNY", u"美元 USD", u"1\r\nCookie: x 二#frag", peer.Host()));
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        requests[0].substr(0, requests[0].find("\r\n")),
        "GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=1%0D%0ACookie: x ? "
        "HTTP/1.1");
}

TEST(SendProbeRequest, SendsTheTimestampedRequestAndDropsWhateverComesBack) {
    LoopbackPeer peer("HTTP/1.1 500 Nope\r\nContent-Length: 3\r\n\r\nbad");
    SendProbeRequest(peer.Host());
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string prefix =
        "GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=2&t=";
    ASSERT_EQ(requests[0].substr(0, prefix.size()), prefix);
    const std::string stamp = requests[0].substr(prefix.size(), 14);
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
    EXPECT_EQ(requests[0].substr(prefix.size() + 14, 11), " HTTP/1.1\r\n");

    const RefusingPort nobody;
    // This call only has to return: with nobody listening, the probe gives nothing back and throws
    // nothing.
    SendProbeRequest(nobody.Host());
}

}  // namespace
}  // namespace conversion
