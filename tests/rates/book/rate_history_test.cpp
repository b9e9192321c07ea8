#include "tools/rates/book/rate_history.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace rates {
namespace {

using Files = std::vector<std::vector<DailyRates>>;

struct MergeCase {
    const char* name;
    Files files;
    // The whole history once every file is in, in date order.
    std::vector<DailyRates> days;
};

const std::vector<MergeCase>& MergeCases() {
    static const std::vector<MergeCase> cases{
        {"a day a file, in date order",
         {{{"2026-01-05", {{"USD", 1.1}}}},
          {{"2026-01-06", {{"USD", 1.2}}}},
          {{"2026-01-07", {{"USD", 1.3}, {"JPY", 160}}}}},
         {{"2026-01-05", {{"USD", 1.1}}},
          {"2026-01-06", {{"USD", 1.2}}},
          {"2026-01-07", {{"USD", 1.3}, {"JPY", 160}}}}},
        {"a day a file, older days after newer",
         {{{"2026-01-07", {{"USD", 1.3}}}},
          {{"2026-01-05", {{"USD", 1.1}}}},
          {{"2026-01-06", {{"USD", 1.2}}}}},
         {{"2026-01-05", {{"USD", 1.1}}},
          {"2026-01-06", {{"USD", 1.2}}},
          {"2026-01-07", {{"USD", 1.3}}}}},
        {"the later file wins for a day and currency, the others stay",
         {{{"2026-01-05", {{"USD", 1.1}, {"JPY", 160}}}}, {{"2026-01-05", {{"USD", 1.15}}}}},
         {{"2026-01-05", {{"USD", 1.15}, {"JPY", 160}}}}},
        {"a currency first seen later, on an old day and a new one",
         {{{"2026-01-05", {{"USD", 1.1}}}, {"2026-01-06", {{"USD", 1.2}}}},
          {{"2026-01-05", {{"GBP", 0.85}}}},
          {{"2026-01-07", {{"GBP", 0.86}}}}},
         {{"2026-01-05", {{"USD", 1.1}, {"GBP", 0.85}}},
          {"2026-01-06", {{"USD", 1.2}}},
          {"2026-01-07", {{"GBP", 0.86}}}}},
        {"pieces of many days between and over those held",
         {{{"2026-01-01", {{"USD", 1.0}}},
           {"2026-01-03", {{"USD", 1.03}}},
           {"2026-01-05", {{"USD", 1.05}}}},
          {{"2025-12-31", {{"USD", 0.99}}},
           {"2026-01-02", {{"USD", 1.02}}},
           {"2026-01-03", {{"USD", 1.3}}},
           {"2026-01-06", {{"USD", 1.06}}}}},
         {{"2025-12-31", {{"USD", 0.99}}},
          {"2026-01-01", {{"USD", 1.0}}},
          {"2026-01-02", {{"USD", 1.02}}},
          {"2026-01-03", {{"USD", 1.3}}},
          {"2026-01-05", {{"USD", 1.05}}},
          {"2026-01-06", {{"USD", 1.06}}}}},
        {"a file giving a new day twice and its days out of order",
         {{{"2026-01-05", {{"USD", 1.1}}}},
          {{"2026-01-07", {{"USD", 1.3}}},
           {"2026-01-04", {{"USD", 1.0}}},
           {"2026-01-07", {{"JPY", 161}}}}},
         {{"2026-01-04", {{"USD", 1.0}}},
          {"2026-01-05", {{"USD", 1.1}}},
          {"2026-01-07", {{"USD", 1.3}, {"JPY", 161}}}}},
    };
    return cases;
}

using DatedRates = std::vector<std::pair<std::string, PerEuroRates>>;

DatedRates DaysOf(const RateHistory& history) {
    const RatesTable table = history.AsTable();
    DatedRates days;
    for (std::size_t day = 0; day < table.DayCount(); ++day) {
        days.emplace_back(table.Date(day), table.RatesOf(day));
    }
    return days;
}

DatedRates DaysOf(const std::vector<DailyRates>& expected) {
    DatedRates days;
    for (const DailyRates& day : expected) {
        days.emplace_back(day.date, day.perEuro);
    }
    return days;
}

void ExpectHistory(const RateHistory& history, const MergeCase& c) {
    ASSERT_EQ(DaysOf(history), DaysOf(c.days));
    std::set<std::string, std::less<>> codes;
    for (const DailyRates& day : c.days) {
        EXPECT_EQ(history.RatesOn(day.date), day.perEuro) << day.date;
        for (const auto& [code, rate] : day.perEuro) {
            codes.insert(code);
        }
    }
    EXPECT_EQ(history.Codes(), codes);
    EXPECT_EQ(history.OldestDate(), c.days.front().date);
    EXPECT_EQ(history.NewestDate(), c.days.back().date);
}

TEST(RateHistoryTest, AddingFilesKeepsTheDaysInOrderAndTheLaterRate) {
    for (const MergeCase& c : MergeCases()) {
        SCOPED_TRACE(c.name);
        RateHistory history;
        for (const std::vector<DailyRates>& file : c.files) {
            history.Add(file);
        }
        ExpectHistory(history, c);
    }
}

TEST(RateHistoryTest, MergingFilesKeepsTheDaysInOrderAndTheLaterRate) {
    for (const MergeCase& c : MergeCases()) {
        SCOPED_TRACE(c.name);
        RateHistory history;
        for (const std::vector<DailyRates>& file : c.files) {
            RateHistory read;
            read.Add(file);
            history.Merge(read);
        }
        ExpectHistory(history, c);
    }
}

// Erasing keeps a history's columns; a table added then has codes in
// another order, and each of its rates must still land under its own code.
TEST(RateHistoryTest, ATableAddedToAHistoryEmptiedByErasingKeepsEachRateUnderItsCode) {
    RateHistory history;
    history.Add({{"2026-01-05", {{"JPY", 160}, {"USD", 1.1}}}});
    history.EraseDay("2026-01-05");
    ASSERT_TRUE(history.Empty());
    RatesTable table({"USD", "GBP"});
    const std::span<double> row = table.AddDay("2026-01-06");
    row[0] = 1.2;
    row[1] = 0.85;
    history.Add(std::move(table));
    EXPECT_EQ(history.RatesOn("2026-01-06"), (PerEuroRates{{"GBP", 0.85}, {"USD", 1.2}}));
}

}  // namespace
}  // namespace rates
