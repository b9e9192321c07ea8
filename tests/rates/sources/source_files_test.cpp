#include "tools/rates/sources/source_files.h"
#include "tests/rates/support/service_sources.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/currency_catalogue.h"
#include "tests/rates/sources/fixture_bytes.h"
#include "tools/rates/sources/norges_bank_reader.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {
namespace {

using testing_support::FixtureBytes;
using testing_support::FixturePath;
using testing_support::Gzip;

constexpr const char* kNorgesBankReply = "norges-bank-2026-03-16-to-24.csv";
constexpr const char* kBankOfRussiaDaily = "bank-of-russia-daily-2026-04-25.xml";
constexpr const char* kEuroSeries = "bank-of-russia-dynamic-R01239-2026-03-01-to-05.xml";
constexpr const char* kDongSeries = "bank-of-russia-dynamic-R01150-2026-03-01-to-05.xml";

double RateOf(const RateHistory& history, const std::string& date, const std::string& code) {
    const std::optional<PerEuroRates> rates = history.RatesOn(date);
    if (!rates || !rates->contains(code)) {
        ADD_FAILURE() << "no " << code << " on " << date;
        return 0;
    }
    return rates->at(code);
}

// Norges Bank's reply `text` read and turned into units per euro.
RateHistory NorgesBankPerEuro(const std::string& text) {
    RateHistory quoted;
    rates::testing_support::LoadSourceBytes(testing_support::NorgesBank(), text, "the file",
                                            quoted);
    return rates::testing_support::PerEuroOf(testing_support::NorgesBank(), quoted);
}

// Each source's file read by its reader, from the disk or from memory,
// packed or not, gives the rates as the source quotes them.
TEST(SourceFilesTest, ReadsEachSourcesFilePackedOrNot) {
    const struct {
        RatesSource source;
        const char* file;
        const char* date;
        const char* code;
        double quoted;
    } cases[] = {
        {testing_support::Ecb(), "eurofxref-daily.xml", "2026-05-28", "USD", 1.1617},
        {testing_support::NorgesBank(), kNorgesBankReply, "2026-03-24", "TWD", 30.329 / 100},
        {testing_support::BankOfRussia(), kBankOfRussiaDaily, "2026-04-25", "EGP", 14.3507 / 10},
        {testing_support::BankOfRussia(), kDongSeries, "2026-03-04", "VND", 30.9867 / 10000},
    };
    for (const auto& c : cases) {
        const std::string bytes = FixtureBytes(c.file);
        RateHistory fromFile;
        rates::testing_support::LoadSourceFile(c.source, FixturePath(c.file), fromFile);
        RateHistory plain;
        rates::testing_support::LoadSourceBytes(c.source, bytes, "the file", plain);
        RateHistory packed;
        rates::testing_support::LoadSourceBytes(c.source, Gzip(bytes), "the file", packed);
        for (const RateHistory* history : {&fromFile, &plain, &packed}) {
            EXPECT_EQ(RateOf(*history, c.date, c.code), c.quoted) << c.file;
        }
    }
}

TEST(SourceFilesTest, ReadsTheShippedSnapshots) {
    RateHistory snapshots;
    rates::testing_support::LoadSourceFile(testing_support::Snapshots(), VANTELLE_RATES_SNAPSHOTS,
                                           snapshots);
    EXPECT_EQ(snapshots.DayCount(), 203u);
    EXPECT_EQ(snapshots.OldestDate(), "2024-03-02");
    EXPECT_EQ(snapshots.NewestDate(), "2026-09-29");
    EXPECT_EQ(RateOf(snapshots, "2026-09-29", "TWD"), 36.18680056);
    // Every currency of the catalogue but the euro has a rate on the newest day.
    const PerEuroRates newest = *snapshots.RatesOn(snapshots.NewestDate());
    for (const std::u16string_view entry : conversion::kCurrencyCatalogue) {
        const std::u16string_view code16 = entry.substr(entry.size() - 3);
        const std::string code(code16.begin(), code16.end());
        if (code != "EUR") {
            EXPECT_TRUE(newest.contains(code)) << code;
        }
    }
    EXPECT_EQ(rates::testing_support::PerEuroOf(testing_support::Snapshots(), snapshots)
                  .RatesOn("2026-09-29"),
              newest);
}

// X per EUR = (NOK per EUR) / (NOK per X), all of one day of one file.
TEST(SourceFilesTest, NorgesBankRatesPerEuroAreAsTheFileSays) {
    RateHistory quoted;
    rates::testing_support::LoadSourceFile(testing_support::NorgesBank(),
                                           FixturePath(kNorgesBankReply), quoted);
    const RateHistory perEuro =
        rates::testing_support::PerEuroOf(testing_support::NorgesBank(), quoted);
    EXPECT_EQ(perEuro.DayCount(), 7u);
    EXPECT_EQ(RateOf(perEuro, "2026-03-16", "TWD"), 11.149 / (30.348 / 100));
    EXPECT_EQ(RateOf(perEuro, "2026-03-16", "PKR"), 11.149 / (3.477 / 100));
    EXPECT_EQ(RateOf(perEuro, "2026-03-16", "VND"), 11.149 / (0.0369 / 100));
    EXPECT_EQ(RateOf(perEuro, "2026-03-24", "USD"), 11.2305 / 9.7049);
    EXPECT_EQ(RateOf(perEuro, "2026-03-24", "NOK"), 11.2305);
    EXPECT_FALSE(perEuro.RatesOn("2026-03-24")->contains("EUR"));
}

// X per EUR = (RUB per EUR) / (RUB per X); the time series of the euro gives
// roubles per euro, and another currency's series is turned by it.
TEST(SourceFilesTest, BankOfRussiaRatesPerEuroAreAsTheFilesSay) {
    RateHistory daily;
    rates::testing_support::LoadSourceFile(testing_support::BankOfRussia(),
                                           FixturePath(kBankOfRussiaDaily), daily);
    const RateHistory dailyPerEuro =
        rates::testing_support::PerEuroOf(testing_support::BankOfRussia(), daily);
    EXPECT_EQ(RateOf(dailyPerEuro, "2026-04-25", "EGP"), 88.2826 / (14.3507 / 10));
    EXPECT_EQ(RateOf(dailyPerEuro, "2026-04-25", "VND"), 88.2826 / (30.0750 / 10000));
    EXPECT_EQ(RateOf(dailyPerEuro, "2026-04-25", "RUB"), 88.2826);

    RateHistory series;
    rates::testing_support::LoadSourceFile(testing_support::BankOfRussia(),
                                           FixturePath(kDongSeries), series);
    EXPECT_TRUE(rates::testing_support::PerEuroOf(testing_support::BankOfRussia(), series).Empty())
        << "without the euro's series of those days there is nothing per euro";
    rates::testing_support::LoadSourceFile(testing_support::BankOfRussia(),
                                           FixturePath(kEuroSeries), series);
    const RateHistory seriesPerEuro =
        rates::testing_support::PerEuroOf(testing_support::BankOfRussia(), series);
    EXPECT_EQ(seriesPerEuro.DayCount(), 3u);
    EXPECT_EQ(RateOf(seriesPerEuro, "2026-03-04", "VND"), 90.3098 / (30.9867 / 10000));
    EXPECT_EQ(RateOf(seriesPerEuro, "2026-03-04", "RUB"), 90.3098);
}

TEST(SourceFilesTest, LeavesOutADayWithoutTheSourcesEuroQuote) {
    const RateHistory perEuro = NorgesBankPerEuro(
        "BASE_CUR,QUOTE_CUR,UNIT_MULT,TIME_PERIOD,OBS_VALUE\n"
        "EUR,NOK,0,2026-03-16,11.149\n"
        "TWD,NOK,2,2026-03-16,30.348\n"
        "TWD,NOK,2,2026-03-17,30.139\n"
        "EUR,NOK,0,2026-03-18,11.0205\n");
    EXPECT_EQ(perEuro.DayCount(), 2u);
    EXPECT_FALSE(perEuro.RatesOn("2026-03-17"));
    EXPECT_EQ(*perEuro.RatesOn("2026-03-18"), (PerEuroRates{{"NOK", 11.0205}}));
}

// Norges Bank's bound on a line holds to the byte: the first line's
// byte-order mark and each CR LF are not counted, also where an unpacked
// piece ends between the CR and the LF or inside the mark.
TEST(SourceFilesTest, TheLineBoundCountsTheSameBytesWholeOrInPackedPieces) {
    const auto padded = [](std::string start, std::size_t bytes) {
        start.resize(bytes, 'x');
        return start;
    };
    const std::string mark = "\xEF\xBB\xBF";
    const std::string header =
        padded("BASE_CUR,QUOTE_CUR,UNIT_MULT,TIME_PERIOD,OBS_VALUE,TITLE", kMaxNorgesBankLineBytes);
    for (const std::size_t bytes : {kMaxNorgesBankLineBytes, kMaxNorgesBankLineBytes + 1}) {
        const std::string line = padded("TWD,NOK,2,2026-03-16,30.348,", bytes);
        const std::string text = mark + header + "\r\n" + line + "\r\n";
        const std::size_t lineEnd = text.size() - 1;
        const bool within = bytes <= kMaxNorgesBankLineBytes;
        for (const std::string& input :
             {text, Gzip(text), Gzip(text.substr(0, lineEnd)) + Gzip(text.substr(lineEnd)),
              Gzip(text.substr(0, 2)) + Gzip(text.substr(2, lineEnd - 2)) +
                  Gzip(text.substr(lineEnd)),
              Gzip(mark + header + "\r") + Gzip(text.substr(mark.size() + header.size() + 1))}) {
            RateHistory quoted;
            try {
                rates::testing_support::LoadSourceBytes(testing_support::NorgesBank(), input,
                                                        "the file", quoted);
                EXPECT_TRUE(within) << bytes;
                EXPECT_EQ(RateOf(quoted, "2026-03-16", "TWD"), 30.348 / 100);
            } catch (const RatesFileError& error) {
                EXPECT_FALSE(within) << error.what();
                EXPECT_NE(std::string(error.what()).find("line 2: a line longer than"),
                          std::string::npos)
                    << error.what();
            }
        }
    }
}

// A figure so small that it, or it divided by its units, is no normal number
// (it would read as 0, which is no rate) is refused, and the rate of that
// day from an earlier file stays.
TEST(SourceFilesTest, RefusesARateThatUnderflowsAndErasesNothing) {
    const auto tiny = [](std::size_t zeros, char mark) {
        return std::string("0") + mark + std::string(zeros, '0') + "1";
    };
    const std::string norgesHeader = "BASE_CUR,QUOTE_CUR,UNIT_MULT,TIME_PERIOD,OBS_VALUE\n";
    const auto bankOfRussia = [](const std::string& nominal, const std::string& value) {
        return "<ValCurs Date=\"16.03.2026\" name=\"x\"><Valute ID=\"R01150\">"
               "<CharCode>VND</CharCode><Nominal>" +
               nominal + "</Nominal><Value>" + value + "</Value></Valute></ValCurs>";
    };
    const struct {
        RatesSource source;
        std::string earlier;
        std::string later;
        const char* code;
    } cases[] = {
        {testing_support::NorgesBank(), norgesHeader + "VND,NOK,2,2026-03-16,0.0369\n",
         norgesHeader + "VND,NOK,0,2026-03-16," + tiny(317, '.') + "\n", "VND"},
        {testing_support::NorgesBank(), norgesHeader + "VND,NOK,2,2026-03-16,0.0369\n",
         norgesHeader + "VND,NOK,6,2026-03-16," + tiny(304, '.') + "\n", "VND"},
        {testing_support::BankOfRussia(), bankOfRussia("10000", "30,0750"),
         bankOfRussia("1000000000", tiny(300, ',')), "VND"},
        {testing_support::BankOfRussia(), bankOfRussia("10000", "30,0750"),
         bankOfRussia("1", tiny(317, ',')), "VND"},
        {testing_support::Ecb(), "Date,USD,\n2026-03-16,1.1767,\n",
         "Date,USD,\n2026-03-16," + tiny(317, '.') + ",\n", "USD"},
        {testing_support::Ecb(), "Date,USD,\n2026-03-16,1.1767,\n",
         "<Cube time='2026-03-16'><Cube currency='USD' rate='" + tiny(317, '.') + "'/></Cube>",
         "USD"},
    };
    for (const auto& c : cases) {
        RateHistory quoted;
        rates::testing_support::LoadSourceBytes(c.source, c.earlier, "earlier", quoted);
        const double before = RateOf(quoted, "2026-03-16", c.code);
        EXPECT_THROW(rates::testing_support::LoadSourceBytes(c.source, c.later, "later", quoted),
                     RatesFileError)
            << c.later.substr(0, 120);
        EXPECT_EQ(RateOf(quoted, "2026-03-16", c.code), before) << c.later.substr(0, 120);
    }
}

// A rate per euro too small to hold is left out, never kept as 0.
TEST(SourceFilesTest, LeavesOutARatePerEuroThatUnderflows) {
    const RateHistory perEuro = NorgesBankPerEuro(
        "BASE_CUR,QUOTE_CUR,UNIT_MULT,TIME_PERIOD,OBS_VALUE\n"
        "EUR,NOK,0,2026-03-16,0." +
        std::string(299, '0') +
        "1\n"
        "TWD,NOK,0,2026-03-16,99999999999\n"
        "USD,NOK,0,2026-03-16,1\n");
    const PerEuroRates day = *perEuro.RatesOn("2026-03-16");
    EXPECT_FALSE(day.contains("TWD"));
    EXPECT_EQ(day.at("USD"), 1e-300);
}

// A file that cannot be read names itself and leaves the rates as they were.
TEST(SourceFilesTest, RefusesAFileWithItsNameAndChangesNothing) {
    const std::string packed = Gzip(FixtureBytes(kNorgesBankReply));
    const struct {
        RatesSource source;
        std::string bytes;
    } cases[] = {
        {testing_support::NorgesBank(), "<html>Bad gateway</html>\n"},
        {testing_support::NorgesBank(), FixtureBytes(kNorgesBankReply).substr(0, 5000)},
        {testing_support::NorgesBank(), packed.substr(0, packed.size() - 1)},
        {testing_support::BankOfRussia(), FixtureBytes(kBankOfRussiaDaily).substr(0, 5000)},
        {testing_support::BankOfRussia(), FixtureBytes(kNorgesBankReply)},
        {testing_support::BankOfRussia(), ""},
        {testing_support::Snapshots(), "Date,USD\n2026-09-29,x\n"},
    };
    for (const auto& c : cases) {
        RateHistory quoted;
        rates::testing_support::LoadSourceFile(testing_support::Ecb(),
                                               FixturePath("eurofxref-daily.xml"), quoted);
        try {
            rates::testing_support::LoadSourceBytes(c.source, c.bytes, "the file", quoted);
            ADD_FAILURE() << "taken: " << c.bytes.substr(0, 80);
        } catch (const RatesFileError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("the file: ")) << error.what();
        }
        EXPECT_EQ(quoted.DayCount(), 1u);
        EXPECT_EQ(quoted.Codes().size(), 29u);
    }
    RateHistory quoted;
    EXPECT_THROW(rates::testing_support::LoadSourceFile(testing_support::NorgesBank(),
                                                        FixturePath("no-such-file.csv"), quoted),
                 RatesFileError);
}

}  // namespace
}  // namespace rates
