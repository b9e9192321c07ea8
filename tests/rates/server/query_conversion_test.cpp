// The tool's own client against the service: what the window would show.
#include <gtest/gtest.h>

#include "conversion/conversion_query.h"
#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/test_connection.h"
#include "tests/support/loopback_peer.h"

namespace rates {
namespace {

using conversion::QueryConversion;
using testing_support::HistoryBook;
using testing_support::LoopbackServer;
using testing_support::ShippedBook;
using testing_support::ShippedRates;

TEST(QueryConversionTest, ConvertsCnyToUsdWithTheShippedRates) {
    const LoopbackServer server(ShippedBook());
    const auto outcome = QueryConversion(u"人民币 CNY", u"美元 USD", u"100", server.Host());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ResultText, u"100人民币 可兑换14.47美元 \r\n汇率 0.144746");
    EXPECT_EQ(outcome->DateText, u"数据参考时间:2026-02-20");
}

TEST(QueryConversionTest, ConvertsAKnownPairOfAKnownDate) {
    // 2015-04-22: USD 1.0743 and JPY 128.45 per euro.
    const LoopbackServer server(HistoryBook("2015-04-22"));
    const auto outcome = QueryConversion(u"美元 USD", u"日元 JPY", u"2.5", server.Host());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ResultText, u"2.5美元 可兑换298.92日元 \r\n汇率 119.5662");
    EXPECT_EQ(outcome->DateText, u"数据参考时间:2015-04-22");
}

TEST(QueryConversionTest, ConvertsTheSameCurrencyAndThePeggedOnes) {
    const LoopbackServer server(ShippedBook());
    struct Case {
        const char16_t* from;
        const char16_t* to;
        const char16_t* amount;
        const char16_t* result;
    };
    for (const Case& c : {
             Case{u"欧元 EUR", u"欧元 EUR", u"100", u"100欧元 可兑换100欧元 \r\n汇率 1"},
             Case{u"美元 USD", u"阿联酋迪拉姆 AED", u"100",
                  u"100美元 可兑换367.25阿联酋迪拉姆 \r\n汇率 3.6725"},
             Case{u"港币 HKD", u"澳门元 MOP", u"100", u"100港币 可兑换103澳门元 \r\n汇率 1.03"},
             Case{u"越南盾 VND", u"美元 USD", u"100", nullptr},
         }) {
        const auto outcome = QueryConversion(c.from, c.to, c.amount, server.Host());
        if (c.result == nullptr) {
            EXPECT_FALSE(outcome);
            continue;
        }
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->ResultText, c.result);
    }
}

// Every error answer has an empty retData: the window changes nothing.
TEST(QueryConversionTest, ErrorsGiveNoOutcome) {
    const LoopbackServer server(ShippedBook());
    for (const char16_t* amount :
         {u"1 000", u"abc", u"1e999", u"", u"-5", u"１００", u"100&amount=1"}) {
        EXPECT_FALSE(QueryConversion(u"人民币 CNY", u"美元 USD", amount, server.Host()));
    }
    EXPECT_FALSE(QueryConversion(u"台币 TWD", u"美元 USD", u"100", server.Host()));
    EXPECT_FALSE(QueryConversion(u"人民币 CNY", u"巴基斯坦卢比 PKR", u"100", server.Host()));
    EXPECT_EQ(server.WaitForLogLines(9).size(), 9u);
}

// The window's exchange as it is beside the fields for caches: its request
// asks with no validator, and it reads the service's reply, Cache-Control,
// Date and ETag included, as before.
TEST(QueryConversionTest, TakesRepliesThatCarryTheFieldsForCaches) {
    const LoopbackServer server(ShippedRates());
    const auto direct = QueryConversion(u"人民币 CNY", u"美元 USD", u"100", server.Host());
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->ResultText, u"100人民币 可兑换14.47美元 \r\n汇率 0.144746");
    EXPECT_EQ(direct->DateText, u"数据参考时间:2026-02-20");

    // The service's reply to the bytes the tool sends, played back to the
    // tool by a peer that keeps what the tool sent.
    const testing_support::HttpReply reply = testing_support::RawExchange(
        server.Port(), testing_support::ToolRequest(
                           "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100"));
    EXPECT_EQ(reply.Header("Cache-Control"), "public, max-age=30, stale-if-error=86400");
    EXPECT_FALSE(reply.Header("Date").empty());
    EXPECT_FALSE(reply.Header("ETag").empty());
    ::testing_support::LoopbackPeer peer(reply.head + "\r\n" + reply.body);
    const auto played = QueryConversion(u"人民币 CNY", u"美元 USD", u"100", peer.Host());
    ASSERT_TRUE(played);
    EXPECT_EQ(played->ResultText, direct->ResultText);
    EXPECT_EQ(played->DateText, direct->DateText);
    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    for (const char* validator : {"If-None-Match", "If-Modified-Since", "If-Match", "Range"}) {
        EXPECT_EQ(requests[0].find(validator), std::string::npos) << requests[0];
    }
}

}  // namespace
}  // namespace rates
