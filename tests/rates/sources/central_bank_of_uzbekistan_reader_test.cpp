#include "tools/rates/sources/central_bank_of_uzbekistan_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rates/sources/fixture_bytes.h"

namespace rates {
namespace {

using testing_support::FixtureBytes;

constexpr const char* kDailyReply = "central-bank-of-uzbekistan-2026-04-01.json";

// One entry as the bank writes it, with the fields given.
std::string Entry(const std::string& code, const std::string& nominal, const std::string& rate,
                  const std::string& date = "01.04.2026") {
    return "{\"id\":21,\"Code\":\"978\",\"Ccy\":\"" + code +
           "\",\"CcyNm_EN\":\"Euro\",\"Nominal\":\"" + nominal + "\",\"Rate\":\"" + rate +
           "\",\"Diff\":\"-51.89\",\"Date\":\"" + date + "\"}";
}

// The reply with only its first `count` entries, closed as the bank closes it.
std::string FirstEntries(const std::string& reply, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) {
        end = reply.find("},{", end) + 1;
    }
    return reply.substr(0, end) + "]";
}

TEST(CentralBankOfUzbekistanReaderTest, ReadsTheRecordedDayPerUnit) {
    const std::vector<DailyRates> days = ReadCentralBankOfUzbekistanJson(FixtureBytes(kDailyReply));
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].date, "2026-04-01");
    const PerEuroRates& rates = days[0].perEuro;
    EXPECT_EQ(rates.size(), 75u);
    const struct {
        const char* code;
        double perUnit;
    } cases[] = {
        {"EUR", 13984.32}, {"USD", 12194.21},  {"RUB", 149.97},    {"EGP", 223.28},
        {"PKR", 43.69},    {"VND", 4.63 / 10}, {"IDR", 7.18 / 10}, {"KRW", 7.97},
        {"AED", 3320.32},  {"IRR", 0.09 / 10},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(rates.contains(c.code)) << c.code;
        EXPECT_EQ(rates.at(c.code), c.perUnit) << c.code;
    }
    EXPECT_FALSE(rates.contains("TWD"));
    EXPECT_FALSE(rates.contains("MOP"));
}

TEST(CentralBankOfUzbekistanReaderTest, ReadsEntriesOfSeveralDaysApart) {
    const std::vector<DailyRates> days = ReadCentralBankOfUzbekistanJson(
        "[" + Entry("EUR", "1", "14079.98", "02.04.2026") + ",\n" + Entry("EUR", "1", "13984.32") +
        "," + Entry("VND", "10", "4.61", "02.04.2026") + "]");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, "2026-04-01");
    EXPECT_EQ(days[0].perEuro, (PerEuroRates{{"EUR", 13984.32}}));
    EXPECT_EQ(days[1].perEuro, (PerEuroRates{{"EUR", 14079.98}, {"VND", 0.461}}));
}

TEST(CentralBankOfUzbekistanReaderTest, RefusesWhatIsNoRatesReply) {
    const std::string euro = Entry("EUR", "1", "13984.32");
    const std::string reply = FixtureBytes(kDailyReply);
    const std::string cases[] = {
        "",
        "[]",
        "{}",
        "<html><body>Error</body></html>",
        "[" + euro + "]x",
        "[" + euro + "] []",
        "[" + euro + ",]",
        "[" + euro + "," + euro + "]",
        "[1]",
        "[" + Entry("eur", "1", "13984.32") + "]",
        "[" + Entry("EURO", "1", "13984.32") + "]",
        "[" + Entry("UZS", "1", "1") + "]",
        "[" + Entry("EUR", "0", "13984.32") + "]",
        "[" + Entry("EUR", "01", "13984.32") + "]",
        "[" + Entry("EUR", "-1", "13984.32") + "]",
        "[" + Entry("EUR", "1.5", "13984.32") + "]",
        "[" + Entry("EUR", "", "13984.32") + "]",
        "[" + Entry("EUR", "10000000000", "13984.32") + "]",
        "[" + Entry("EUR", "1", "") + "]",
        "[" + Entry("EUR", "1", "0") + "]",
        "[" + Entry("EUR", "1", "0.00") + "]",
        "[" + Entry("EUR", "1", "-13984.32") + "]",
        "[" + Entry("EUR", "1", "13984,32") + "]",
        "[" + Entry("EUR", "1", "13 984.32") + "]",
        "[" + Entry("EUR", "1", "1.4e4") + "]",
        "[" + Entry("EUR", "1", "inf") + "]",
        "[" + Entry("EUR", "1", "nan") + "]",
        "[" + Entry("EUR", "1", "13984.32", "31.04.2026") + "]",
        "[" + Entry("EUR", "1", "13984.32", "2026-04-01") + "]",
        "[" + Entry("EUR", "1", "13984.32", "1.4.2026") + "]",
        // A subnormal rate after the division.
        "[" + Entry("EUR", "1000000000", "0." + std::string(310, '0') + "1") + "]",
        "[{\"Ccy\":\"EUR\",\"Nominal\":1,\"Rate\":\"13984.32\",\"Date\":\"01.04.2026\"}]",
        "[{\"Ccy\":\"EUR\",\"Nominal\":\"1\",\"Rate\":13984.32,\"Date\":\"01.04.2026\"}]",
        "[{\"Ccy\":\"EUR\",\"Nominal\":\"1\",\"Date\":\"01.04.2026\"}]",
        "[{\"Ccy\":\"EUR\",\"Nominal\":\"1\",\"Rate\":\"13984.32\"}]",
        "[{\"Nominal\":\"1\",\"Rate\":\"13984.32\",\"Date\":\"01.04.2026\"}]",
        "[{\"Ccy\":\"EUR\",\"Ccy\":\"USD\",\"Nominal\":\"1\",\"Rate\":\"1\",\"Date\":\"01.04."
        "2026\"}]",
        reply + "\n[]",
    };
    for (const std::string& text : cases) {
        EXPECT_THROW(ReadCentralBankOfUzbekistanJson(text), RatesFormatError) << text;
    }
}

TEST(CentralBankOfUzbekistanReaderTest, NamesTheEntryAndItsCurrency) {
    try {
        ReadCentralBankOfUzbekistanJson("[" + Entry("EUR", "1", "13984.32") + ",\n" +
                                        Entry("USD", "0", "12194.21") + "]");
        FAIL() << "read";
    } catch (const RatesFormatError& error) {
        EXPECT_STREQ(error.what(), "line 2: entry 2 (USD): bad Nominal '0'");
    }
}

// Cut before its last byte, the reply is no longer JSON: refused, never
// read as fewer rates or a shorter number. Every cut of the reply's first
// entries, and of the whole reply a cut in every 61 bytes and in each of its
// last 64.
TEST(CentralBankOfUzbekistanReaderTest, RefusesTheReplyCutAtAnyByte) {
    const std::string whole = FixtureBytes(kDailyReply);
    const std::string head = FirstEntries(whole, 3);
    for (const std::string& reply : {head, whole}) {
        ASSERT_FALSE(ReadCentralBankOfUzbekistanJson(reply).empty());
        const std::size_t step = reply.size() == head.size() ? 1 : 61;
        for (std::size_t size = 0; size < reply.size();
             size += size + 64 < reply.size() ? step : 1) {
            EXPECT_THROW(ReadCentralBankOfUzbekistanJson(std::string_view(reply).substr(0, size)),
                         RatesFormatError)
                << reply.size() << " bytes cut to " << size;
        }
    }
}

}  // namespace
}  // namespace rates
