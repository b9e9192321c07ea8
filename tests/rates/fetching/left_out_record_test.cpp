// The record of the rates left out of saved files: each rate read back as
// the very double written, a saved file's rate taken out only when it is
// that figure of that source, day and currency, malformed lines and a
// record that cannot be read passed over with a line, and the record
// written only when it gains a rate.
#include "tools/rates/fetching/left_out_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/fetching/durable_file.h"

namespace rates {
namespace {

using testing_support::ScratchDirectory;

std::vector<std::string> Logged(const std::function<void(const LeftOutRecord::Log&)>& run) {
    std::vector<std::string> lines;
    run([&lines](const std::string& line) { lines.push_back(line); });
    return lines;
}

constexpr const char* kDay = "2026-05-28";

std::string NorwegianPrefix() {
    return testing_support::AdapterOf(testing_support::NorgesBank()).SavedPrefix();
}

// The rates of `day` that one file gives.
RateHistory DayOf(const std::string& day,
                  const std::vector<std::pair<std::string, double>>& rates) {
    PerEuroRates rows;
    for (const auto& [code, rate] : rates) {
        rows.emplace(code, rate);
    }
    RateHistory history;
    if (!rows.empty()) {
        history.Add({{day, rows}});
    }
    return history;
}

TEST(LeftOutRecordTest, TakesOutOfASavedFileExactlyTheFiguresRecorded) {
    // Figures whose shortest text is long, and some of few digits.
    const double sum = 0.1 + 0.2;
    const double third = 1.0 / 3.0;
    const std::string norway = NorwegianPrefix();
    LeftOutRecord written;
    written.Add({{norway, kDay, "USD", sum},
                 {norway, kDay, "TWD", third},
                 // Another source's figure of the same day and currency.
                 {"bank-of-russia-", kDay, "JPY", 29.5},
                 // A day left out whole for its euro row.
                 {norway, "2026-05-27", "EUR", 1079.4, 1},
                 {norway, "2026-05-27", "PKR", 3.3, 1}});
    const std::vector<std::string> lines = Logged([&](const LeftOutRecord::Log& log) {
        const LeftOutRecord read = LeftOutRecord::Parse(written.Text(), log);
        EXPECT_EQ(read.Text(), written.Text());
        struct Case {
            const char* name;
            std::string day;
            std::vector<std::pair<std::string, double>> file;
            // What the file gives afterwards.
            std::vector<std::pair<std::string, double>> left;
        };
        const Case cases[] = {
            {"the figures recorded",
             kDay,
             {{"USD", sum}, {"TWD", third}, {"VND", 0.0356}},
             {{"VND", 0.0356}}},
            {"a figure one step apart: the source corrected it",
             kDay,
             {{"USD", std::nextafter(sum, 1.0)}, {"TWD", third}},
             {{"USD", std::nextafter(sum, 1.0)}}},
            {"recorded of another source only", kDay, {{"JPY", 29.5}}, {{"JPY", 29.5}}},
            {"a day left out whole, as it was",
             "2026-05-27",
             {{"EUR", 1079.4}, {"PKR", 3.3}, {"VND", 0.0356}},
             {{"VND", 0.0356}}},
            {"that day with its euro row corrected",
             "2026-05-27",
             {{"EUR", 10.794}, {"PKR", 3.3}},
             {{"EUR", 10.794}, {"PKR", 3.3}}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            RateHistory saved = DayOf(c.day, c.file);
            read.TakeOutOf(testing_support::AdapterOf(testing_support::NorgesBank()), saved);
            EXPECT_EQ(saved.RatesOn(c.day), DayOf(c.day, c.left).RatesOn(c.day));
        }
    });
    EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
}

TEST(LeftOutRecordTest, PassesOverAMalformedLineWithALineAndTakesTheOthers) {
    const char* const malformed[] = {
        "norges-bank-,2026-05-28,USD,116.17",
        "norges-bank-,2026-05-28,USD,116.17,0,extra",
        ",2026-05-28,USD,116.17,0",
        "norges-bank-,28.05.2026,USD,116.17,0",
        "norges-bank-,2026-05-28,usd,116.17,0",
        "norges-bank-,2026-05-28,USD,116,17,0",
        "norges-bank-,2026-05-28,USD,,0",
        "norges-bank-,2026-05-28,USD,-116.17,0",
        "norges-bank-,2026-05-28,USD,inf,0",
        "norges-bank-,2026-05-28,USD,116.17x,0",
        "norges-bank-,2026-05-28,USD,116.17,",
        "norges-bank-,2026-05-28,USD,116.17,-1",
        "source,day,currency,rate,whole-day",
    };
    for (const char* line : malformed) {
        SCOPED_TRACE(line);
        const std::string text =
            "source,day,currency,rate,whole-day\r\nnorges-bank-,2026-05-28,TWD,29.5,0\n" +
            std::string(line) + "\nnorges-bank-,2026-05-28,PKR,3.3,0";
        LeftOutRecord read;
        const std::vector<std::string> lines =
            Logged([&](const LeftOutRecord::Log& log) { read = LeftOutRecord::Parse(text, log); });
        EXPECT_EQ(lines,
                  std::vector<std::string>{
                      "left-out-rates.csv line 3 is not SOURCE,YYYY-MM-DD,CODE,RATE,WHOLE-DAY; "
                      "passed over"});
        RateHistory saved = DayOf(kDay, {{"TWD", 29.5}, {"PKR", 3.3}, {"USD", 116.17}});
        read.TakeOutOf(testing_support::AdapterOf(testing_support::NorgesBank()), saved);
        EXPECT_EQ(*saved.RatesOn(kDay), (PerEuroRates{{"USD", 116.17}}));
    }
}

TEST(LeftOutRecordTest, ARecordThatCannotBeReadIsPassedOverWithALineAndNotWrittenOver) {
    const ScratchDirectory directory;
    EXPECT_TRUE(Logged([&](const LeftOutRecord::Log& log) {
                    EXPECT_TRUE(LeftOutRecord::Load(directory.Path(), log).Empty());
                }).empty());
    std::filesystem::create_directory(directory.Path() / kLeftOutRecordFile);
    const std::vector<std::string> lines = Logged([&](const LeftOutRecord::Log& log) {
        EXPECT_TRUE(LeftOutRecord::Load(directory.Path(), log).Empty());
    });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("left-out-rates.csv cannot be read; passed over"), std::string::npos)
        << lines[0];
    EXPECT_THROW(RecordLeftOut(directory.Path(), {{"norges-bank-", "2026-05-28", "USD", 116.17}}),
                 std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(directory.Path() / kLeftOutRecordFile));
}

// A whole day is numbered after those of its source and day recorded
// before, unless it is one of them.
TEST(LeftOutRecordTest, IsWrittenOnlyWhenItGainsARate) {
    const ScratchDirectory directory;
    const RecordedRate dollar{"norges-bank-", "2026-05-28", "USD", 116.17};
    const std::vector<RecordedRate> wholeDay = {{"norges-bank-", "2026-05-27", "EUR", 1079.4, 1},
                                                {"norges-bank-", "2026-05-27", "USD", 9.7, 1}};
    RecordLeftOut(directory.Path(), {dollar});
    RecordLeftOut(directory.Path(), wholeDay);
    // A disk that takes no writes: a rate recorded already needs none.
    SetDurableFault([](DurableStep, const std::filesystem::path&) {
        return std::optional<std::string>("Read-only file system");
    });
    EXPECT_NO_THROW(RecordLeftOut(directory.Path(), {dollar}));
    EXPECT_NO_THROW(RecordLeftOut(directory.Path(), wholeDay));
    EXPECT_THROW(RecordLeftOut(directory.Path(), {{"norges-bank-", "2026-05-28", "TWD", 29.5}}),
                 std::runtime_error);
    SetDurableFault({});
    RecordLeftOut(directory.Path(), {{"norges-bank-", "2026-05-28", "TWD", 29.5}});
    RecordLeftOut(directory.Path(), {{"norges-bank-", "2026-05-27", "EUR", 107.94, 1},
                                     {"norges-bank-", "2026-05-27", "USD", 9.7, 1}});
    std::ifstream file(directory.Path() / kLeftOutRecordFile, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(file), {});
    EXPECT_EQ(text,
              "source,day,currency,rate,whole-day\n"
              "norges-bank-,2026-05-27,EUR,107.94,2\n"
              "norges-bank-,2026-05-27,EUR,1079.4,1\n"
              "norges-bank-,2026-05-27,USD,9.7,1\n"
              "norges-bank-,2026-05-27,USD,9.7,2\n"
              "norges-bank-,2026-05-28,TWD,29.5,0\n"
              "norges-bank-,2026-05-28,USD,116.17,0\n");
    EXPECT_EQ(directory.FileNames(), std::vector<std::string>{"left-out-rates.csv"});
}

}  // namespace
}  // namespace rates
