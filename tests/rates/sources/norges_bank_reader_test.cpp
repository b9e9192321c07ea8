#include "tools/rates/sources/norges_bank_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rates/sources/fixture_bytes.h"

namespace rates {
namespace {

using testing_support::FixtureBytes;

constexpr const char* kRecordedReply = "norges-bank-2026-03-16-to-24.csv";
constexpr const char* kHeader =
    "FREQ,BASE_CUR,QUOTE_CUR,TENOR,DECIMALS,CALCULATED,UNIT_MULT,COLLECTION,TIME_PERIOD,"
    "OBS_VALUE\n";

const DailyRates& DayOf(const std::vector<DailyRates>& days, const std::string& date) {
    for (const DailyRates& day : days) {
        if (day.date == date) {
            return day;
        }
    }
    throw std::runtime_error("no day " + date);
}

TEST(NorgesBankReaderTest, ReadsTheRecordedReplyPerUnit) {
    const std::vector<DailyRates> days = ReadNorgesBankCsv(FixtureBytes(kRecordedReply));
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days.front().date, "2026-03-16");
    EXPECT_EQ(days.back().date, "2026-03-24");
    const PerEuroRates& first = DayOf(days, "2026-03-16").perEuro;
    // UNIT_MULT 0: kroner per unit as written; 2: per 100 units.
    EXPECT_EQ(first.at("EUR"), 11.149);
    EXPECT_EQ(first.at("USD"), 9.7134);
    EXPECT_EQ(first.at("TWD"), 30.348 / 100);
    EXPECT_EQ(first.at("PKR"), 3.477 / 100);
    EXPECT_EQ(first.at("VND"), 0.0369 / 100);
    EXPECT_EQ(first.at("CHF"), 1233.16 / 100);
    // Calculated series (the SDR, the trade-weighted indices) are no currencies.
    EXPECT_FALSE(first.contains("XDR"));
    EXPECT_FALSE(first.contains("TWI"));
    EXPECT_FALSE(first.contains("I44"));
    EXPECT_EQ(first.size(), 35u);
}

TEST(NorgesBankReaderTest, FindsColumnsByNameInEitherForm) {
    const struct {
        const char* text;
        double twd;
    } cases[] = {
        {"TIME_PERIOD,OBS_VALUE,UNIT_MULT,QUOTE_CUR,BASE_CUR,EXTRA\n"
         "2026-03-16,30.348,2,NOK,TWD,x\n",
         0.30348},
        {"\xEF\xBB\xBF"
         "FREQ;BASE_CUR;QUOTE_CUR;UNIT_MULT;TIME_PERIOD;OBS_VALUE\r\n"
         "B;TWD;NOK;2;2026-03-16;30,348\r\n",
         0.30348},
        {"FREQ;BASE_CUR;QUOTE_CUR;UNIT_MULT;TIME_PERIOD;OBS_VALUE\n"
         "B;TWD;NOK;2;2026-03-16;30.348\n",
         0.30348},
        {"BASE_CUR , QUOTE_CUR , UNIT_MULT , TIME_PERIOD , OBS_VALUE\n"
         " TWD , NOK , 0 , 2026-03-16 , 0.30348 \n\n",
         0.30348},
    };
    for (const auto& c : cases) {
        const std::vector<DailyRates> days = ReadNorgesBankCsv(c.text);
        ASSERT_EQ(days.size(), 1u) << c.text;
        EXPECT_DOUBLE_EQ(days[0].perEuro.at("TWD"), c.twd) << c.text;
    }
}

TEST(NorgesBankReaderTest, PassesOverOtherFrequenciesAndEmptyValues) {
    const std::vector<DailyRates> days =
        ReadNorgesBankCsv(std::string(kHeader) +
                          "M,USD,NOK,SP,4,false,0,C,2026-03,9.7\n"
                          "B,USD,NOK,SP,4,false,0,C,2026-03-16,\n"
                          "B,EUR,NOK,SP,4,false,0,C,2026-03-16,11.149\n");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].perEuro, (PerEuroRates{{"EUR", 11.149}}));
}

TEST(NorgesBankReaderTest, AHeaderAloneGivesNoDays) {
    EXPECT_TRUE(ReadNorgesBankCsv(kHeader).empty());
}

TEST(NorgesBankReaderTest, RefusesWhatIsNoNorgesBankReply) {
    const std::string line = "B,TWD,NOK,SP,3,false,2,C,2026-03-16,30.348\n";
    const struct {
        std::string text;
        std::size_t line;
    } cases[] = {
        {"", 0},
        {"<html><body>Service unavailable</body></html>\n", 1},
        {"FREQ,BASE_CUR,QUOTE_CUR,TIME_PERIOD,OBS_VALUE\n", 1},
        {"BASE_CUR,QUOTE_CUR,UNIT_MULT,TIME_PERIOD,OBS_VALUE,OBS_VALUE\n", 1},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-03-16\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-03-16,30.348,1\n"), 2},
        {kHeader + std::string("B,TWD,SEK,SP,3,false,2,C,2026-03-16,30.348\n"), 2},
        {kHeader + std::string("B,twd,NOK,SP,3,false,2,C,2026-03-16,30.348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-02-30,30.348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,16.03.2026,30.348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,7,C,2026-03-16,30.348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,-2,C,2026-03-16,30.348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,,C,2026-03-16,30.348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-03-16,30,348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-03-16,3e1\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-03-16,-30.348\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-03-16,0\n"), 2},
        {kHeader + std::string("B,TWD,NOK,SP,3,false,2,C,2026-03-16,NaN\n"), 2},
        {kHeader + line + line, 3},
        {kHeader + std::string(5000, 'x') + "\n", 2},
        {"FREQ;BASE_CUR;QUOTE_CUR;UNIT_MULT;TIME_PERIOD;OBS_VALUE\nB;TWD;NOK;2;2026-03-16;3.030,"
         "8\n",
         2},
        {kHeader + line.substr(0, line.size() - 1), 2},
        {kHeader + line.substr(0, line.size() - 4), 2},
        {kHeader + line.substr(0, line.size() - 5), 2},
        {kHeader + line.substr(0, line.size() - 1) + "\r", 2},
    };
    for (const auto& c : cases) {
        try {
            ReadNorgesBankCsv(c.text);
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const RatesFormatError& error) {
            EXPECT_EQ(error.line, c.line) << c.text << ": " << error.what();
        }
    }
}

// A reply cut at any byte is refused, or, cut just after a line end, read as
// the whole lines before the cut: never a rate read from part of a number.
TEST(NorgesBankReaderTest, AReplyCutAnywhereIsRefusedOrReadToItsLastWholeLine) {
    const std::string whole = std::string(kHeader) +
                              "B,EUR,NOK,SP,4,false,0,C,2026-03-16,11.149\n"
                              "B,TWD,NOK,SP,3,false,2,C,2026-03-16,30.348\n"
                              "B,EUR,NOK,SP,4,false,0,C,2026-03-17,11.073\n"
                              "B,TWD,NOK,SP,3,false,2,C,2026-03-17,30.139\n";
    const std::vector<DailyRates> all = ReadNorgesBankCsv(whole);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::string cut = whole.substr(0, size);
        const bool atLineEnd = size > 0 && whole[size - 1] == '\n';
        try {
            const std::vector<DailyRates> days = ReadNorgesBankCsv(cut);
            ASSERT_TRUE(atLineEnd) << "taken when cut to " << size << " bytes";
            for (const DailyRates& day : days) {
                for (const auto& [code, rate] : day.perEuro) {
                    EXPECT_EQ(rate, DayOf(all, day.date).perEuro.at(code)) << size;
                }
            }
        } catch (const RatesFormatError&) {
            EXPECT_FALSE(atLineEnd && size > std::string(kHeader).size()) << size;
        }
    }
}

TEST(NorgesBankReaderTest, TakesTheTextInPiecesOfAnySize) {
    const std::string text = FixtureBytes(kRecordedReply);
    const std::vector<DailyRates> whole = ReadNorgesBankCsv(text);
    for (const std::size_t step : {1u, 7u, 100u}) {
        NorgesBankCsvReader reader;
        for (std::size_t at = 0; at < text.size(); at += step) {
            reader.Take(std::string_view(text).substr(at, step));
        }
        const std::vector<DailyRates> days = reader.Finish();
        ASSERT_EQ(days.size(), whole.size());
        for (std::size_t i = 0; i < days.size(); ++i) {
            EXPECT_EQ(days[i].perEuro, whole[i].perEuro) << step;
        }
    }
}

}  // namespace
}  // namespace rates
