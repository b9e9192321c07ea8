// A fetched file of a source as it quotes its rates, judged and made ready
// to serve: what is left out is gone from the source's rates (a whole day,
// or one currency of a day), the rest of the file is taken, and another
// source's rate that stands apart from the median of three goes from its
// rates; what is taken out, recorded, is taken out again of the file read
// again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/fetching/judged_rates.h"
#include "tools/rates/fetching/left_out_record.h"
#include "tools/rates/fetching/rates_keeper.h"
#include "tools/rates/sources/source_files.h"

namespace rates {
namespace {

using testing_support::FixtureText;

std::shared_ptr<const RateHistory> Read(RatesSource source, const std::string& text) {
    auto history = std::make_shared<RateHistory>();
    rates::testing_support::LoadSourceBytes(source, text, "the file", *history);
    return history;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

const char* const kPiece = "norges-bank-2026-03-16-to-24.csv";

struct Sources {
    SourceHistories quoted = testing_support::NoHistories();
    SourceHistories perEuro = testing_support::NoHistories();

    void Set(RatesSource source, std::shared_ptr<const RateHistory> history) {
        perEuro[source] = PerEuroHistory(testing_support::FactsOf(source), history);
        quoted[source] = std::move(history);
    }
};

bool Has(const std::shared_ptr<const RateHistory>& history, const std::string& day,
         const std::string& code) {
    const std::optional<PerEuroRates> rates = history->RatesOn(day);
    return rates && rates->contains(code);
}

// `quoted`, a file of `source` as a reload reads it again: without what the
// record of `judged`'s rates taken out (written and read back) takes out of
// it, merged over `held`.
RateHistory Reloaded(const JudgedRates& judged, RatesSource source, const RateHistory& quoted,
                     const RateHistory* held) {
    std::vector<RecordedRate> recorded;
    for (const TakenOutRate& rate : judged.takenOut) {
        recorded.push_back({testing_support::AdapterOf(rate.source).SavedPrefix(), rate.day,
                            rate.currency, rate.quoted, rate.wholeDay ? 1u : 0u});
    }
    LeftOutRecord written;
    written.Add(recorded);
    RateHistory file = quoted;
    LeftOutRecord::Parse(written.Text(), {}).TakeOutOf(testing_support::AdapterOf(source), file);
    RateHistory reloaded = held != nullptr ? *held : RateHistory();
    reloaded.Merge(file);
    return reloaded;
}

// Whether `a` and `b` hold the same rates on the same days.
bool SameRates(const RateHistory& a, const RateHistory& b) {
    const std::vector<std::string> days = DaysOf(a);
    return days == DaysOf(b) && std::all_of(days.begin(), days.end(), [&](const std::string& day) {
               return a.RatesOn(day) == b.RatesOn(day);
           });
}

// A piece of Norges Bank's history, with the ECB standing by with the same
// rates per euro but for TWD and PKR (the shipped history ends before the
// piece's days), beside the daily file taken before.
TEST(JudgedRatesTest, LeavesOutADayOrARowOfAHistoryPieceAndTakesTheRest) {
    struct Case {
        const char* name;
        std::string from;
        std::string to;
        // What is gone afterwards: a day, or a currency of a day.
        std::string day;
        std::string code;
    };
    const Case cases[] = {
        {"a day whose euro row is 100 times off", "B,EUR,NOK,SP,4,false,0,C,2026-03-19,10.996",
         "B,EUR,NOK,SP,4,false,0,C,2026-03-19,1099.6", "2026-03-19", ""},
        {"the newest day's dollar row 100 times off", "B,USD,NOK,SP,4,false,0,C,2026-03-24,9.7049",
         "B,USD,NOK,SP,4,false,2,C,2026-03-24,9.7049", "2026-03-24", "USD"},
        {"a row only Norges Bank has, 100 times off", "B,TWD,NOK,SP,3,false,2,C,2026-03-19,29.935",
         "B,TWD,NOK,SP,3,false,0,C,2026-03-19,29.935", "2026-03-19", "TWD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sources sources;
        RateHistory ecb = rates::testing_support::PerEuroOf(
            testing_support::NorgesBank(),
            *Read(testing_support::NorgesBank(), FixtureText(kPiece)));
        for (const std::string& day : DaysOf(ecb)) {
            for (const char* code : {"TWD", "PKR"}) {
                ecb.Erase(day, code);
            }
        }
        sources.Set(testing_support::Ecb(), std::make_shared<const RateHistory>(std::move(ecb)));
        const std::shared_ptr<const RateHistory> held =
            Read(testing_support::NorgesBank(), FixtureText("norges-bank-2026-05-28.csv"));
        sources.Set(testing_support::NorgesBank(), held);
        const std::shared_ptr<const RateHistory> piece =
            Read(testing_support::NorgesBank(), Replaced(FixtureText(kPiece), c.from, c.to));
        const JudgedRates judged = JudgeFetched(testing_support::NorgesBank(), *piece, held.get(),
                                                sources.perEuro, sources.quoted);
        ASSERT_EQ(judged.leftOut.size(), 1u);
        EXPECT_EQ(judged.leftOut.front().day, c.day);
        EXPECT_EQ(judged.leftOut.front().wholeDay, c.code.empty());
        EXPECT_EQ(judged.kept.DayCount(), c.code.empty() ? 6u : 7u);
        EXPECT_EQ(judged.merged->DayCount(), judged.kept.DayCount() + 1);
        for (const char* code : {"USD", "TWD", "JPY"}) {
            const bool gone = c.code.empty() || c.code == code;
            EXPECT_EQ(Has(judged.perEuro, c.day, code), !gone) << code;
            // The piece's other days, and the day held, are all there.
            EXPECT_TRUE(Has(judged.perEuro, "2026-03-23", code)) << code;
            EXPECT_TRUE(Has(judged.perEuro, "2026-05-28", code)) << code;
        }
        EXPECT_EQ(Has(judged.merged, c.day, "EUR"), !c.code.empty());
        // The piece saved whole and read again leaves out the same.
        EXPECT_TRUE(SameRates(Reloaded(judged, testing_support::NorgesBank(), *piece, held.get()),
                              *judged.merged));
    }
}

TEST(JudgedRatesTest, TakesAwayAnotherSourcesRateThatStandsApartFromTheMedianOfThree) {
    Sources sources;
    sources.Set(testing_support::Ecb(),
                Read(testing_support::Ecb(), FixtureText("eurofxref-daily.xml")));
    // The Bank of Russia's dollar taken before with its decimal comma moved.
    sources.Set(
        testing_support::BankOfRussia(),
        Read(testing_support::BankOfRussia(), Replaced(FixtureText("bank-of-russia-2026-05-28.xml"),
                                                       "<Value>77,4727", "<Value>0,774727")));
    const std::shared_ptr<const RateHistory> daily =
        Read(testing_support::NorgesBank(), FixtureText("norges-bank-2026-05-28.csv"));
    const JudgedRates judged = JudgeFetched(testing_support::NorgesBank(), *daily, nullptr,
                                            sources.perEuro, sources.quoted);
    ASSERT_EQ(judged.leftOut.size(), 1u);
    EXPECT_EQ(judged.leftOut.front().source, testing_support::BankOfRussia());
    EXPECT_EQ(judged.leftOut.front().currency, "USD");
    EXPECT_TRUE(Has(judged.perEuro, "2026-05-28", "USD"));
    const RatesSource russia = testing_support::BankOfRussia();
    ASSERT_NE(judged.othersQuoted[russia], nullptr);
    EXPECT_FALSE(Has(judged.othersQuoted[russia], "2026-05-28", "USD"));
    EXPECT_TRUE(Has(judged.othersQuoted[russia], "2026-05-28", "CNY"));
    EXPECT_FALSE(Has(judged.othersPerEuro[russia], "2026-05-28", "USD"));
    EXPECT_TRUE(Has(judged.othersPerEuro[russia], "2026-05-28", "RUB"));
    EXPECT_EQ(judged.othersQuoted[testing_support::Ecb()], nullptr);
    // The Bank of Russia's saved file read again gives its rates without it.
    EXPECT_TRUE(SameRates(Reloaded(judged, russia, *sources.quoted[russia], nullptr),
                          *judged.othersQuoted[russia]));
    EXPECT_TRUE(SameRates(Reloaded(judged, testing_support::NorgesBank(), *daily, nullptr),
                          *judged.merged));
}

TEST(RateHistoryTest, ErasesOneRateOrOneDay) {
    RateHistory history;
    history.Add({{"2026-05-27", {{"USD", 1.16}, {"JPY", 185.0}}},
                 {"2026-05-28", {{"USD", 1.17}, {"TWD", 36.6}}}});
    history.Erase("2026-05-28", "TWD");
    EXPECT_EQ(history.RatesOn("2026-05-28"), (PerEuroRates{{"USD", 1.17}}));
    EXPECT_FALSE(history.Codes().contains("TWD"));
    EXPECT_FALSE(history.RateOnOrBefore("TWD", "2026-05-28", "2026-05-01"));
    // Nothing there to erase: nothing changes.
    history.Erase("2026-05-28", "GBP");
    history.Erase("2026-05-26", "USD");
    history.EraseDay("2026-05-26");
    EXPECT_EQ(history.DayCount(), 2u);
    // The last rate of a day takes the day with it.
    history.Erase("2026-05-28", "USD");
    EXPECT_EQ(history.DayCount(), 1u);
    EXPECT_EQ(history.NewestDate(), "2026-05-27");
    EXPECT_EQ(history.RateOnOrBefore("USD", "2026-05-28", "2026-05-01")->date, "2026-05-27");
    history.EraseDay("2026-05-27");
    EXPECT_TRUE(history.Empty());
    EXPECT_TRUE(history.Codes().empty());
    // Days added afterwards are found as before.
    history.Add({{"2026-05-29", {{"USD", 1.18}}}});
    EXPECT_EQ(history.RatesOn("2026-05-29"), (PerEuroRates{{"USD", 1.18}}));
}

}  // namespace
}  // namespace rates
