// Which source gives a currency's rate on a day: the ECB, the pegs, Norges
// Bank, the Bank of Russia, then the shipped snapshots, each within seven
// days before the day; and the day a conversion names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/rates/support/service_sources.h"
#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/book/rate_book.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/sources/ecb_csv_reader.h"

namespace rates {
namespace {

std::shared_ptr<const RateHistory> History(const char* csv) {
    auto history = std::make_shared<RateHistory>();
    history->Add(ReadEcbCsv(csv));
    return history;
}

// Units per euro, as every source is held.
SourceHistories FixtureSources() {
    SourceHistories sources = testing_support::NoHistories();
    sources[testing_support::Ecb()] = History(
        "Date,USD,CNY,HKD,RUB,\n"
        "2026-12-15,1.2,8.5,9.3,N/A,\n"
        "2026-12-07,1.1,8,9,N/A,\n"
        "2022-03-01,1.11,7.05,8.7,117.2,\n");
    sources[testing_support::NorgesBank()] = History(
        "Date,USD,CNY,TWD,PKR,\n"
        "2026-12-15,1.21,8.6,N/A,330,\n"
        "2026-12-08,1.12,8.1,36,N/A,\n"
        "2026-12-07,1.1,8.05,35,320,\n");
    sources[testing_support::BankOfRussia()] = History(
        "Date,USD,AED,RUB,EGP,\n"
        "2026-12-16,1.22,4.4,95,58,\n"
        "2026-12-12,1.2,4.4,96,58.5,\n"
        "2022-03-09,1.1,4.1,130,17.5,\n"
        "2022-03-08,1.1,4.1,128,17.4,\n");
    sources[testing_support::Snapshots()] = History(
        "Date,USD,CNY,TWD,VND,RUB,EGP,PKR\n"
        "2026-12-10,1.19,8.4,37,30000,94,57,331\n"
        "2026-09-29,1.17,8.3,35.5,30500,96,56,329\n");
    return sources;
}

TEST(SourceOrderTest, TheFirstSourceWithARateWithinSevenDaysGivesIt) {
    const SourceHistories sources = FixtureSources();
    struct Case {
        const char* day;
        const char* code;
        RatesSource source;
        const char* rateDay;
        double rate;
    };
    const Case cases[] = {
        // The ECB while it is current, though others have the day too.
        {"2026-12-15", "CNY", testing_support::Ecb(), "2026-12-15", 8.5},
        // Seven days old still answers; eight days old leaves it to the next.
        {"2026-12-14", "CNY", testing_support::Ecb(), "2026-12-07", 8},
        {"2026-12-15", "USD", testing_support::Ecb(), "2026-12-15", 1.2},
        {"2026-10-01", "CNY", testing_support::Snapshots(), "2026-09-29", 8.3},
        // RUB from the ECB up to its last day and seven days beyond, then
        // from the Bank of Russia.
        {"2022-03-01", "RUB", testing_support::Ecb(), "2022-03-01", 117.2},
        {"2022-03-08", "RUB", testing_support::Ecb(), "2022-03-01", 117.2},
        {"2022-03-09", "RUB", testing_support::BankOfRussia(), "2022-03-09", 130},
        {"2026-12-16", "RUB", testing_support::BankOfRussia(), "2026-12-16", 95},
        // Norges Bank before the Bank of Russia and the snapshots.
        {"2026-12-15", "TWD", testing_support::NorgesBank(), "2026-12-08", 36},
        {"2026-12-15", "PKR", testing_support::NorgesBank(), "2026-12-15", 330},
        // Only in the snapshots.
        {"2026-12-15", "VND", testing_support::Snapshots(), "2026-12-10", 30000},
        // The snapshots' newest day is newer than the ECB's.
        {"2026-12-11", "EGP", testing_support::Snapshots(), "2026-12-10", 57},
        {"2026-12-16", "EGP", testing_support::BankOfRussia(), "2026-12-16", 58},
    };
    for (const Case& c : cases) {
        const RateBook book(sources, c.day);
        ASSERT_EQ(book.Standing(c.code), CodeStanding::Available) << c.day << " " << c.code;
        EXPECT_EQ(book.SourceOf(c.code), c.source) << c.day << " " << c.code;
        EXPECT_EQ(book.DayOf(c.code, "EUR"), c.rateDay) << c.day << " " << c.code;
        EXPECT_DOUBLE_EQ(book.CrossRate("EUR", c.code), c.rate) << c.day << " " << c.code;
    }
}

TEST(SourceOrderTest, APegGoesBeforeEveryBanksCrossRate) {
    const RateBook book(FixtureSources(), "2026-12-16");
    // The Bank of Russia quotes AED itself; the peg on the ECB's USD wins.
    EXPECT_EQ(book.SourceOf("AED"), testing_support::Ecb());
    EXPECT_DOUBLE_EQ(book.CrossRate("USD", "AED"), 3.6725);
    EXPECT_DOUBLE_EQ(book.CrossRate("EUR", "MOP"), 9.3 * 1.03);
}

TEST(SourceOrderTest, NoSourceWithinSevenDaysLeavesTheCurrencyWithoutARate) {
    SourceHistories sources = FixtureSources();
    sources[testing_support::Snapshots()] = nullptr;
    const RateBook book(sources, "2026-12-15");
    EXPECT_EQ(book.Standing("VND"), CodeStanding::Unsupported);
    EXPECT_EQ(RateBook(sources, "2026-12-11").Standing("EGP"), CodeStanding::Unsupported);
    EXPECT_EQ(book.Standing("XYZ"), CodeStanding::Unknown);
    EXPECT_EQ(RateBook(sources, "2026-12-15").Standing("TWD"), CodeStanding::Available);
    EXPECT_EQ(RateBook(sources, "2026-12-16").Standing("TWD"), CodeStanding::Unsupported);
}

std::string Answer(const ServedRates& served, const std::string& query) {
    return AnswerConversion(query, served).body;
}

std::string DateOf(const std::string& body) {
    const std::size_t at = body.find(R"("date":")");
    return at == std::string::npos ? body : body.substr(at + 8, 10);
}

TEST(SourceOrderTest, AConversionNamesTheOlderOfItsTwoDays) {
    const ServedRates served(FixtureSources(), std::nullopt, "fixtures");
    struct Case {
        const char* query;
        const char* date;
    };
    const Case cases[] = {
        // TWD of 12-08 is seven days before the 12-15 asked for.
        {"fromCurrency=CNY&toCurrency=TWD&amount=1&date=2026-12-15", "2026-12-08"},
        {"fromCurrency=TWD&toCurrency=CNY&amount=1&date=2026-12-15", "2026-12-08"},
        // Eight days: the snapshots' TWD of 12-10 instead.
        {"fromCurrency=CNY&toCurrency=TWD&amount=1&date=2026-12-16", "2026-12-10"},
        {"fromCurrency=USD&toCurrency=CNY&amount=1&date=2026-12-15", "2026-12-15"},
        // Without date=: the newest day on which both have a rate, 12-16,
        // the Bank of Russia's.
        {"fromCurrency=USD&toCurrency=CNY&amount=1", "2026-12-15"},
        {"fromCurrency=RUB&toCurrency=EGP&amount=1", "2026-12-16"},
        {"fromCurrency=CNY&toCurrency=RUB&amount=1", "2026-12-15"},
        {"fromCurrency=CNY&toCurrency=VND&amount=1", "2026-12-10"},
        // TWD has a rate of its own up to 12-15, then the snapshots'.
        {"fromCurrency=CNY&toCurrency=TWD&amount=1", "2026-12-10"},
        // A date after the pair's newest day answers with that day.
        {"fromCurrency=CNY&toCurrency=VND&amount=1&date=2027-01-01", "2026-12-10"},
        {"fromCurrency=EUR&toCurrency=EUR&amount=1", "2026-12-16"},
        // Pegged on both sides, on a past day: their anchors' day.
        {"fromCurrency=AED&toCurrency=MOP&amount=1&date=2026-12-14", "2026-12-07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateOf(Answer(served, c.query)), c.date) << c.query;
    }
}

TEST(SourceOrderTest, APastDaysBookOfTwoCurrenciesAnswersAsTheWholeDaysBook) {
    const SourceHistories sources = FixtureSources();
    const ServedRates served(sources, std::nullopt, "fixtures");
    const RateBook whole(sources, "2026-12-14");
    for (const char* pair : {"AED&toCurrency=MOP", "CNY&toCurrency=TWD", "RUB&toCurrency=PKR"}) {
        const std::string query = std::string("fromCurrency=") + pair + "&amount=100";
        EXPECT_EQ(Answer(served, query + "&date=2026-12-14"), AnswerConversion(query, whole).body)
            << pair;
    }
}

TEST(SourceOrderTest, ADatedRequestBeforeAnySourceHasTheCurrencyAnswersFifteen) {
    const ServedRates served(FixtureSources(), std::nullopt, "fixtures");
    EXPECT_EQ(Answer(served, "fromCurrency=CNY&toCurrency=TWD&amount=1&date=2022-03-01"),
              R"({"errNum":15,"errMsg":"货币 TWD 在 2022-03-01 没有参考汇率","retData":[]})");
}

}  // namespace
}  // namespace rates
