// Each fetched day judged by itself against the other official sources and
// the source's own days around it: a day whose scale is off left out whole,
// a row far off left out alone, real moves taken, and the same verdict
// whichever side is the file.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/rates/support/service_sources.h"
#include "tools/rates/fetching/cross_check.h"

namespace rates {
namespace {

using testing_support::HistoryOf;

// The ECB's rates of a day in late May 2026, units per euro.
PerEuroRates Ecb() {
    return {{"USD", 1.1617}, {"JPY", 185.0}, {"GBP", 0.862}, {"CNY", 7.95}, {"NOK", 10.794}};
}

// Norges Bank's of the same day: the same within 1 %, and two currencies
// no other source has.
PerEuroRates Norway() {
    return {{"USD", 1.1620}, {"JPY", 184.1}, {"GBP", 0.8650}, {"CNY", 7.96},
            {"NOK", 10.794}, {"TWD", 36.59}, {"PKR", 327.1}};
}

PerEuroRates Scaled(PerEuroRates rates, double factor) {
    for (auto& [code, rate] : rates) {
        rate *= factor;
    }
    return rates;
}

PerEuroRates With(PerEuroRates rates, const std::string& code, double rate) {
    rates[code] = rate;
    return rates;
}

// What is left out, as "source day currency" ("*" for the whole day).
std::vector<std::string> Verdict(const std::vector<LeftOutRate>& leftOut) {
    std::vector<std::string> said;
    for (const LeftOutRate& rate : leftOut) {
        said.push_back(std::string(testing_support::FactsOf(rate.source).name) + " " + rate.day +
                       " " + (rate.wholeDay ? "*" : rate.currency));
    }
    return said;
}

std::vector<DailyRates> Days(const std::vector<std::string>& dates, const PerEuroRates& rates) {
    std::vector<DailyRates> days;
    for (const std::string& date : dates) {
        days.push_back({date, rates});
    }
    return days;
}

// The rates a refusal was compared with, as "source rate day".
std::vector<std::string> ComparedOf(const RefusedRate& refusal) {
    std::vector<std::string> said;
    for (const ComparedRate& compared : refusal.compared) {
        std::ostringstream text;
        text << testing_support::FactsOf(compared.source).name << " " << compared.rate << " "
             << compared.day;
        said.push_back(text.str());
    }
    return said;
}

const std::vector<std::string> kWeek = {"2026-05-21", "2026-05-22", "2026-05-25",
                                        "2026-05-26", "2026-05-27", "2026-05-28"};

TEST(CrossCheckTest, JudgesEachDayByItself) {
    struct Case {
        const char* name;
        // The file's days (Norges Bank's, per euro); held: what was taken before.
        std::vector<DailyRates> file;
        std::vector<DailyRates> held;
        std::vector<std::string> leftOut;
    };
    std::vector<DailyRates> badNewest = Days(kWeek, Norway());
    badNewest.back().perEuro = Scaled(Norway(), 100);
    std::vector<DailyRates> badMiddle = Days(kWeek, Norway());
    badMiddle[2].perEuro = Scaled(Norway(), 0.01);
    std::vector<DailyRates> badOldestTwd = Days(kWeek, Norway());
    badOldestTwd.front().perEuro = With(Norway(), "TWD", 3659);
    std::vector<DailyRates> euroAsDollar = Days(kWeek, Norway());
    euroAsDollar.back().perEuro = Scaled(Norway(), 1 / 1.1617);
    const Case cases[] = {
        {"all agree", Days(kWeek, Norway()), {}, {}},
        {"a bad newest day among good ones", badNewest, {}, {"norges-bank 2026-05-28 *"}},
        {"a bad middle day", badMiddle, {}, {"norges-bank 2026-05-25 *"}},
        {"a euro row that was the dollar's", euroAsDollar, {}, {"norges-bank 2026-05-28 *"}},
        {"one shared row 100 times off",
         {{"2026-05-28", With(Norway(), "USD", 116.2)}},
         {},
         {"norges-bank 2026-05-28 USD"}},
        {"a decimal comma taken for a separator",
         {{"2026-05-28", With(Norway(), "GBP", 8650)}},
         {},
         {"norges-bank 2026-05-28 GBP"}},
        {"one single-source row 100 times off on the newest day",
         {{"2026-05-28", With(Norway(), "TWD", 3659)}},
         Days({"2026-05-22", "2026-05-25", "2026-05-26", "2026-05-27"}, Norway()),
         {"norges-bank 2026-05-28 TWD"}},
        {"the same within a reply, nothing held before",
         [] {
             std::vector<DailyRates> days = Days(kWeek, Norway());
             days.back().perEuro = With(Norway(), "PKR", 32710);
             return days;
         }(),
         {},
         {"norges-bank 2026-05-28 PKR"}},
        {"a bad oldest day holds back none after it",
         badOldestTwd,
         {},
         {"norges-bank 2026-05-21 TWD"}},
        {"a single-source row with nothing around it",
         {{"2026-05-28", With(Norway(), "TWD", 3659)}},
         {},
         {}},
        {"a day held with the same rates is not judged again",
         {{"2026-05-28", With(Norway(), "USD", 116.2)}},
         {{"2026-05-28", With(Norway(), "USD", 116.2)}},
         {}},
        {"a held day whose rates changed is judged anew",
         {{"2026-05-28", With(Norway(), "USD", 116.2)}},
         {{"2026-05-28", Norway()}},
         {"norges-bank 2026-05-28 USD"}},
    };
    SourceHistories others = testing_support::NoHistories();
    others[testing_support::Ecb()] = HistoryOf(Days(kWeek, Ecb()));
    // The snapshots take no part, however far off.
    others[testing_support::Snapshots()] = HistoryOf(Days(kWeek, Scaled(Ecb(), 50)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const RateHistory> held = HistoryOf(c.held);
        RateHistory perEuro = *held;
        perEuro.Merge(*HistoryOf(c.file));
        const std::shared_ptr<const RateHistory> file = HistoryOf(c.file);
        EXPECT_EQ(Verdict(CrossCheck(testing_support::NorgesBank(), perEuro, held.get(),
                                     DaysOf(*file), others)),
                  c.leftOut);
    }
}

// Real moves are taken: the Bank of Russia's rouble for 2014-12-31, set the
// day before, was 5.8 % from the ECB's of that day; the Egyptian pound went
// from about 30.9 to 49.5 per dollar on 2024-03-06 (+60 %), when only the
// Bank of Russia of the official sources had it. A factor of ten, or a
// thousand, is not.
TEST(CrossCheckTest, TakesRealMovesAndRefusesFactorsOfTen) {
    struct Case {
        const char* name;
        std::vector<DailyRates> ecb;
        std::vector<DailyRates> held;
        DailyRates day;
        std::vector<std::string> leftOut;
    };
    const PerEuroRates ecb2014 = {
        {"RUB", 72.337}, {"USD", 1.2141}, {"CNY", 7.5358}, {"JPY", 145.23}, {"GBP", 0.7789}};
    const PerEuroRates russia2014 = {
        {"RUB", 68.3681}, {"USD", 1.2157}, {"CNY", 7.5190}, {"JPY", 145.6}, {"GBP", 0.7810}};
    const auto egp = [](double perDollar) {
        return PerEuroRates{{"RUB", 98.2}, {"EGP", perDollar * 1.0848}};
    };
    const std::vector<DailyRates> egpBefore = {{"2024-02-29", egp(30.85)},
                                               {"2024-03-01", egp(30.90)},
                                               {"2024-03-04", egp(30.89)},
                                               {"2024-03-05", egp(30.90)}};
    const Case cases[] = {
        {"the rouble 5.8 % from the ECB's",
         {{"2014-12-31", ecb2014}},
         {},
         {"2014-12-31", russia2014},
         {}},
        {"the rouble alone in a piece of the euro's series",
         {{"2014-12-31", ecb2014}},
         {},
         {"2014-12-31", {{"RUB", 68.3681}}},
         {}},
        {"the rouble ten times off",
         {{"2014-12-31", ecb2014}},
         {},
         {"2014-12-31", With(russia2014, "RUB", 683.681)},
         {"bank-of-russia 2014-12-31 RUB"}},
        {"the pound's float, +60 % in a day", {}, egpBefore, {"2024-03-06", egp(49.5)}, {}},
        {"the pound ten times off",
         {},
         egpBefore,
         {"2024-03-06", egp(309.0)},
         {"bank-of-russia 2024-03-06 EGP"}},
        {"the pound's decimal comma taken for a separator",
         {},
         egpBefore,
         {"2024-03-06", egp(30900)},
         {"bank-of-russia 2024-03-06 EGP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceHistories others = testing_support::NoHistories();
        if (!c.ecb.empty()) {
            others[testing_support::Ecb()] = HistoryOf(c.ecb);
        }
        const std::shared_ptr<const RateHistory> held = HistoryOf(c.held);
        RateHistory perEuro = *held;
        perEuro.Add({c.day});
        EXPECT_EQ(Verdict(CrossCheck(testing_support::BankOfRussia(), perEuro, held.get(),
                                     {c.day.date}, others)),
                  c.leftOut);
    }
}

// Where three sources have a currency, the one apart from their median
// goes, whichever was fetched last; where two disagree, the one served
// stays.
TEST(CrossCheckTest, TheOneApartGoesAndTheOneServedStays) {
    struct Case {
        const char* name;
        PerEuroRates ecb;
        PerEuroRates russia;
        PerEuroRates file;
        std::vector<std::string> leftOut;
    };
    const PerEuroRates russia = {{"USD", 1.1630}, {"CNY", 7.97}};
    const Case cases[] = {
        {"three agree", Ecb(), russia, Norway(), {}},
        {"the file's apart",
         Ecb(),
         russia,
         With(Norway(), "USD", 116.2),
         {"norges-bank 2026-05-28 USD"}},
        {"a source served before apart",
         Ecb(),
         With(russia, "USD", 0.01163),
         Norway(),
         {"bank-of-russia 2026-05-28 USD"}},
        {"two disagree: the file's goes",
         With(Ecb(), "JPY", 1.85),
         russia,
         Norway(),
         {"norges-bank 2026-05-28 JPY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceHistories others = testing_support::NoHistories();
        others[testing_support::Ecb()] = HistoryOf({{"2026-05-28", c.ecb}});
        others[testing_support::BankOfRussia()] = HistoryOf({{"2026-05-28", c.russia}});
        const std::shared_ptr<const RateHistory> file = HistoryOf({{"2026-05-28", c.file}});
        EXPECT_EQ(Verdict(CrossCheck(testing_support::NorgesBank(), *file, nullptr, DaysOf(*file),
                                     others)),
                  c.leftOut);
    }
}

// The verdict does not depend on which side is the file, and the bound
// widens with the days between a rate and the other's nearest earlier one.
TEST(CrossCheckTest, IsTheSameEitherWayRound) {
    struct Case {
        const char* name;
        PerEuroRates a;
        PerEuroRates b;
        // The day of b's rates: the same as a's (2026-05-28), or earlier.
        const char* bDay;
        bool refused;
    };
    const PerEuroRates four = {{"USD", 1.0}, {"JPY", 1.0}, {"GBP", 1.0}, {"CNY", 1.0}};
    const PerEuroRates twoApart = {{"USD", 1.0}, {"JPY", 1.0}, {"GBP", 1.12}, {"CNY", 1.12}};
    const PerEuroRates twoSlightly = {{"USD", 1.0}, {"JPY", 1.0}, {"GBP", 1.09}, {"CNY", 1.09}};
    const Case cases[] = {
        {"4.9 % apart", four, Scaled(four, 1.049), "2026-05-28", false},
        {"5.1 % apart", four, Scaled(four, 1.051), "2026-05-28", true},
        {"an even count: the mean of the middle two, 5.8 %", four, twoApart, "2026-05-28", true},
        {"an even count: the mean of the middle two, 4.4 %", four, twoSlightly, "2026-05-28",
         false},
        {"three days before: 10 % allowed for", four, Scaled(four, 1.10), "2026-05-25", false},
        {"three days before: 12 % too far", four, Scaled(four, 1.12), "2026-05-25", true},
        {"eight days before: nothing to compare", four, Scaled(four, 100), "2026-05-20", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "b is the file" : "a is the file");
            const DailyRates a{"2026-05-28", swapped ? c.b : c.a};
            const DailyRates b{c.bDay, swapped ? c.a : c.b};
            SourceHistories others = testing_support::NoHistories();
            others[testing_support::Ecb()] = HistoryOf({b});
            const std::shared_ptr<const RateHistory> file = HistoryOf({a});
            const std::vector<LeftOutRate> leftOut =
                CrossCheck(testing_support::NorgesBank(), *file, nullptr, {a.date}, others);
            EXPECT_EQ(!leftOut.empty(), c.refused);
            if (c.refused) {
                ASSERT_EQ(leftOut.size(), 1u);
                EXPECT_TRUE(leftOut.front().wholeDay);
            }
        }
    }
}

TEST(CrossCheckTest, NamesTheSourceTheDayTheCurrencyAndBothFigures) {
    SourceHistories others = testing_support::NoHistories();
    others[testing_support::Ecb()] = HistoryOf({{"2026-05-28", Ecb()}});
    const std::shared_ptr<const RateHistory> row =
        HistoryOf({{"2026-05-28", With(Norway(), "USD", 116.2)}});
    const std::vector<LeftOutRate> rowLeftOut =
        CrossCheck(testing_support::NorgesBank(), *row, nullptr, DaysOf(*row), others);
    ASSERT_EQ(rowLeftOut.size(), 1u);
    EXPECT_EQ(rowLeftOut.front().Describe(),
              "norges-bank's USD 116.2 per euro on 2026-05-28, ecb's 1.1617 of 2026-05-28: more "
              "than 3 times apart");
    const std::shared_ptr<const RateHistory> day =
        HistoryOf({{"2026-05-28", Scaled(Norway(), 100)}});
    const std::vector<LeftOutRate> dayLeftOut =
        CrossCheck(testing_support::NorgesBank(), *day, nullptr, DaysOf(*day), others);
    ASSERT_EQ(dayLeftOut.size(), 1u);
    EXPECT_EQ(dayLeftOut.front().Describe(),
              "norges-bank's whole day 2026-05-28 (its USD 116.2 per euro at the median of the "
              "currencies shared, ecb's 1.1617 of 2026-05-28): more than 5 % apart");
    // A source is not checked against itself.
    EXPECT_TRUE(CrossCheck(testing_support::Ecb(), *day, nullptr, DaysOf(*day), others).empty());
}

// What is left out keeps its figures beside the text: its rate, the one it
// was judged by, and every rate that went into that with its source and day.
TEST(CrossCheckTest, KeepsTheFiguresOfWhatIsLeftOut) {
    SourceHistories others = testing_support::NoHistories();
    others[testing_support::Ecb()] = HistoryOf({{"2026-05-28", Ecb()}});
    const std::shared_ptr<const RateHistory> row =
        HistoryOf({{"2026-05-28", With(Norway(), "USD", 116.2)}});
    const std::shared_ptr<const RateHistory> day =
        HistoryOf({{"2026-05-28", Scaled(Norway(), 100)}});
    for (const auto& [file, wholeDay] : {std::pair{row, false}, std::pair{day, true}}) {
        SCOPED_TRACE(wholeDay ? "a whole day" : "a row");
        const std::vector<LeftOutRate> leftOut =
            CrossCheck(testing_support::NorgesBank(), *file, nullptr, DaysOf(*file), others);
        ASSERT_EQ(leftOut.size(), 1u);
        const RefusedRate refusal = leftOut.front().Refusal();
        EXPECT_EQ(refusal.day, "2026-05-28");
        EXPECT_EQ(refusal.currency, "USD");
        EXPECT_EQ(refusal.wholeDay, wholeDay);
        EXPECT_DOUBLE_EQ(refusal.rate, 116.2);
        EXPECT_DOUBLE_EQ(refusal.otherRate, 1.1617);
        EXPECT_EQ(ComparedOf(refusal), std::vector<std::string>{"ecb 1.1617 2026-05-28"});
        EXPECT_EQ(refusal.text, leftOut.front().Describe());
    }

    // Another source's rate apart from the median of three.
    others[testing_support::BankOfRussia()] =
        HistoryOf({{"2026-05-28", {{"USD", 0.01163}, {"CNY", 7.97}}}});
    const std::shared_ptr<const RateHistory> norway = HistoryOf({{"2026-05-28", Norway()}});
    const std::vector<LeftOutRate> theirs =
        CrossCheck(testing_support::NorgesBank(), *norway, nullptr, DaysOf(*norway), others);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs.front().source, testing_support::BankOfRussia());
    EXPECT_DOUBLE_EQ(theirs.front().Refusal().otherRate, 1.1617);
    EXPECT_EQ(
        ComparedOf(theirs.front().Refusal()),
        (std::vector<std::string>{"ecb 1.1617 2026-05-28", "bank-of-russia 0.01163 2026-05-28",
                                  "norges-bank 1.162 2026-05-28"}));

    // A currency no other source has, against the source's own days around it.
    const std::vector<DailyRates> before = {{"2026-05-26", {{"RUB", 90}, {"EGP", 50}}},
                                            {"2026-05-27", {{"RUB", 90}, {"EGP", 52}}}};
    const std::shared_ptr<const RateHistory> held = HistoryOf(before);
    RateHistory russia = *held;
    russia.Add({{"2026-05-28", {{"RUB", 90}, {"EGP", 510}}}});
    const std::vector<LeftOutRate> own =
        CrossCheck(testing_support::BankOfRussia(), russia, held.get(), {"2026-05-28"},
                   testing_support::NoHistories());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own.front().currency, "EGP");
    EXPECT_NEAR(own.front().Refusal().otherRate, std::sqrt(50.0 * 52.0), 1e-9);
    EXPECT_EQ(
        ComparedOf(own.front().Refusal()),
        (std::vector<std::string>{"bank-of-russia 50 2026-05-26", "bank-of-russia 52 2026-05-27"}));
}

}  // namespace
}  // namespace rates
