#include "tools/rates/sources/monetary_authority_of_macao_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rates/sources/fixture_bytes.h"

namespace rates {
namespace {

using testing_support::FixtureBytes;

constexpr const char* kRecordedReply = "monetary-authority-of-macao-2026-05-18-to-22.json";

// One entry as the authority writes it, with the fields given.
std::string Entry(const std::string& code, const std::string& unit, const std::string& mean,
                  const std::string& meanValue, const std::string& date = "2026-05-22 00:00:00") {
    return "{\"id\":228939,\"date\":\"" + date + "\",\"currency\":\"" + code +
           "\",\"unit\":" + unit + ",\"usdMean\":\"" + mean + "\",\"usdMeanValue\":" + meanValue +
           ",\"bid\":\"1.1613\"}";
}

std::string Reply(const std::string& entries) {
    return "{\"message\":\"OK\",\"data\":[" + entries + "],\"code\":0,\"type\":\"Success\"}";
}

// The reply with only its first `count` entries, closed as the authority
// closes it.
std::string FirstEntries(const std::string& reply, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) {
        end = reply.find("},{", end) + 1;
    }
    return reply.substr(0, end) + reply.substr(reply.rfind("],\"code\""));
}

TEST(MonetaryAuthorityOfMacaoReaderTest, ReadsTheRecordedDaysPerUnit) {
    const std::vector<DailyRates> days =
        ReadMonetaryAuthorityOfMacaoJson(FixtureBytes(kRecordedReply));
    ASSERT_EQ(days.size(), 5u);
    EXPECT_EQ(days[0].date, "2026-05-18");
    EXPECT_EQ(days[4].date, "2026-05-22");
    for (const DailyRates& day : days) {
        // 18 entries a day, LIQ among them, which is passed over.
        EXPECT_EQ(day.perEuro.size(), 17u) << day.date;
        EXPECT_FALSE(day.perEuro.contains("LIQ")) << day.date;
        // The pataca's link to the Hong Kong dollar.
        EXPECT_EQ(day.perEuro.at("HKD"), 1.03) << day.date;
    }
    const struct {
        const char* code;
        double perUnit;
    } cases[] = {
        {"EUR", 9.3731},       {"USD", 8.0705},     {"TWD", 0.2556},
        {"JPY", 5.0727 / 100}, {"KRW", 0.54 / 100}, {"CNY", 1.1871},
        {"GBP", 10.835},       {"SGD", 6.3135},     {"MYR", 2.038},
    };
    const PerEuroRates& newest = days[4].perEuro;
    for (const auto& c : cases) {
        ASSERT_TRUE(newest.contains(c.code)) << c.code;
        EXPECT_EQ(newest.at(c.code), c.perUnit) << c.code;
    }
    EXPECT_EQ(days[0].perEuro.at("EUR"), 9.3647);
}

TEST(MonetaryAuthorityOfMacaoReaderTest, ASpanWithoutRatesGivesNoDays) {
    EXPECT_TRUE(ReadMonetaryAuthorityOfMacaoJson(Reply("")).empty());
    EXPECT_TRUE(ReadMonetaryAuthorityOfMacaoJson("{\"data\":[],\"code\":0}").empty());
}

TEST(MonetaryAuthorityOfMacaoReaderTest, TakesTheDateAloneAndNoNumberBesideTheText) {
    const std::string entry =
        "{\"date\":\"2026-05-22\",\"currency\":\"JPY\",\"unit\":100,"
        "\"usdMean\":\"5.0727\"}";
    const std::vector<DailyRates> days = ReadMonetaryAuthorityOfMacaoJson(Reply(entry));
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].perEuro, (PerEuroRates{{"JPY", 5.0727 / 100}}));
}

TEST(MonetaryAuthorityOfMacaoReaderTest, RefusesWhatIsNoRatesReply) {
    const std::string reply = FixtureBytes(kRecordedReply);
    const std::string euro = Entry("EUR", "1.0", "9.3731", "9.37310000");
    const std::string cases[] = {
        "",
        "[]",
        "{}",
        "<html><body>Error</body></html>",
        "{\"message\":\"error\",\"data\":null,\"code\":500,\"type\":\"Error\"}",
        "{\"message\":\"OK\",\"data\":[],\"code\":\"0\"}",
        "{\"message\":\"OK\",\"code\":0}",
        "{\"message\":\"OK\",\"data\":{},\"code\":0}",
        Reply(euro) + "x",
        Reply(euro) + Reply(euro),
        Reply(euro + "," + euro),
        Reply(euro + ","),
        Reply("1"),
        Reply(Entry("eur", "1.0", "9.3731", "9.3731")),
        Reply(Entry("MOP", "1.0", "1.0000", "1.0")),
        Reply(Entry("EUR", "0.0", "9.3731", "9.3731")),
        Reply(Entry("EUR", "0", "9.3731", "9.3731")),
        Reply(Entry("EUR", "-1.0", "9.3731", "9.3731")),
        Reply(Entry("EUR", "1.5", "9.3731", "9.3731")),
        Reply(Entry("EUR", "1e2", "9.3731", "9.3731")),
        Reply(Entry("EUR", "01.0", "9.3731", "9.3731")),
        Reply(Entry("EUR", "\"1.0\"", "9.3731", "9.3731")),
        Reply(Entry("EUR", "10000000000.0", "9.3731", "9.3731")),
        Reply(Entry("EUR", "1.0", "0.0000", "0.0")),
        Reply(Entry("EUR", "1.0", "", "9.3731")),
        Reply(Entry("EUR", "1.0", "-9.3731", "-9.3731")),
        Reply(Entry("EUR", "1.0", "9,3731", "9.3731")),
        Reply(Entry("EUR", "1.0", "NaN", "9.3731")),
        // The number beside the text must say the same.
        Reply(Entry("EUR", "1.0", "9.3731", "9.3713")),
        Reply(Entry("EUR", "1.0", "9.3731", "\"9.3731\"")),
        Reply(Entry("EUR", "1.0", "9.3731", "9.3731e0")),
        Reply(Entry("EUR", "1.0", "9.3731", "9.3731", "2026-02-30 00:00:00")),
        Reply(Entry("EUR", "1.0", "9.3731", "9.3731", "2026-05-22 12:00:00")),
        Reply(Entry("EUR", "1.0", "9.3731", "9.3731", "20260522")),
        Reply("{\"date\":\"2026-05-22\",\"currency\":\"EUR\",\"unit\":1.0}"),
        Reply("{\"date\":\"2026-05-22\",\"currency\":\"EUR\",\"usdMean\":\"9.3731\"}"),
        Reply("{\"currency\":\"EUR\",\"unit\":1.0,\"usdMean\":\"9.3731\"}"),
        Reply("{\"date\":\"2026-05-22\",\"unit\":1.0,\"usdMean\":\"9.3731\"}"),
        Reply("{\"date\":\"2026-05-22\",\"currency\":\"EUR\",\"unit\":1.0,\"usdMean\":9.3731}"),
        reply + " {}",
    };
    for (const std::string& text : cases) {
        EXPECT_THROW(ReadMonetaryAuthorityOfMacaoJson(text), RatesFormatError) << text;
    }
}

TEST(MonetaryAuthorityOfMacaoReaderTest, SaysTheCodeOfARefusal) {
    try {
        ReadMonetaryAuthorityOfMacaoJson(
            "{\"message\":\"Too many requests\",\"data\":null,\"code\":429}");
        FAIL() << "read";
    } catch (const RatesFormatError& error) {
        EXPECT_STREQ(error.what(), "line 1: the reply says code '429': 'Too many requests'");
    }
}

// Cut before its last byte, the reply is no longer JSON: refused, never
// read as fewer rates or a shorter number. Every cut of the reply's first
// entries, and of the whole reply a cut in every 61 bytes and in each of its
// last 64.
TEST(MonetaryAuthorityOfMacaoReaderTest, RefusesTheReplyCutAtAnyByte) {
    const std::string whole = FixtureBytes(kRecordedReply);
    const std::string head = FirstEntries(whole, 3);
    for (const std::string& reply : {head, whole}) {
        ASSERT_FALSE(ReadMonetaryAuthorityOfMacaoJson(reply).empty());
        const std::size_t step = reply.size() == head.size() ? 1 : 61;
        for (std::size_t size = 0; size < reply.size();
             size += size + 64 < reply.size() ? step : 1) {
            EXPECT_THROW(ReadMonetaryAuthorityOfMacaoJson(std::string_view(reply).substr(0, size)),
                         RatesFormatError)
                << reply.size() << " bytes cut to " << size;
        }
    }
}

}  // namespace
}  // namespace rates
