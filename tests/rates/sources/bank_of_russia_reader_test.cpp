#include "tools/rates/sources/bank_of_russia_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rates/sources/fixture_bytes.h"
#include "tests/rates/support/replaced_all.h"

namespace rates {
namespace {

using testing_support::FixtureBytes;
using testing_support::ReplacedAll;

constexpr const char* kDailyFile = "bank-of-russia-daily-2026-04-25.xml";
constexpr const char* kEuroSeries = "bank-of-russia-dynamic-R01239-2026-03-01-to-05.xml";

// The daily file as older files are written: without VunitRate.
std::string WithoutUnitRates(std::string text) {
    for (std::size_t at = text.find("<VunitRate>"); at != std::string::npos;
         at = text.find("<VunitRate>", at)) {
        const std::size_t end = text.find("</VunitRate>", at) + std::string("</VunitRate>").size();
        text.erase(at, end - at);
    }
    return text;
}

TEST(BankOfRussiaReaderTest, ReadsTheDailyFilePerUnit) {
    const std::string text = FixtureBytes(kDailyFile);
    ASSERT_NE(text.find('\xC0'), std::string::npos) << "the names are in windows-1251";
    const std::vector<DailyRates> days = ReadBankOfRussiaXml(text);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].date, "2026-04-25");
    const PerEuroRates& rates = days[0].perEuro;
    EXPECT_EQ(rates.size(), 54u);
    // Value is roubles per Nominal units, with a decimal comma.
    EXPECT_EQ(rates.at("EUR"), 88.2826);
    EXPECT_EQ(rates.at("USD"), 75.5273);
    EXPECT_EQ(rates.at("EGP"), 14.3507 / 10);
    EXPECT_EQ(rates.at("VND"), 30.0750 / 10000);
    EXPECT_EQ(rates.at("HKD"), 96.5699 / 10);
    // Its VunitRate is written 5,39256E-05.
    EXPECT_EQ(rates.at("IRR"), 53.9256 / 1000000);
}

TEST(BankOfRussiaReaderTest, ReadsOlderFilesWithoutUnitRates) {
    const std::string text = FixtureBytes(kDailyFile);
    const std::string older = WithoutUnitRates(text);
    ASSERT_EQ(older.find("VunitRate"), std::string::npos);
    EXPECT_EQ(ReadBankOfRussiaXml(older)[0].perEuro, ReadBankOfRussiaXml(text)[0].perEuro);
}

TEST(BankOfRussiaReaderTest, PassesOverAnyBytesOfTheNames) {
    std::string name;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        name.push_back(static_cast<char>(byte));
    }
    name += "\"'=/>?!";
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
        "<ValCurs Date=\"25.04.2026\" name=\"Foreign Currency Market\">"
        "<Valute ID=\"R01239\"><NumCode>978</NumCode><CharCode>EUR</CharCode>"
        "<Nominal>1</Nominal><Name>" +
        name + "</Name><Value>88,2826</Value></Valute></ValCurs>";
    EXPECT_EQ(ReadBankOfRussiaXml(text)[0].perEuro, (PerEuroRates{{"EUR", 88.2826}}));
}

TEST(BankOfRussiaReaderTest, ReadsTheTimeSeriesOfEachCurrency) {
    const struct {
        const char* file;
        const char* code;
        double first;
        double last;
    } cases[] = {
        {kEuroSeries, "EUR", 90.7307, 90.7458},
        {"bank-of-russia-dynamic-R01150-2026-03-01-to-05.xml", "VND", 30.8225 / 10000,
         31.0558 / 10000},
        {"bank-of-russia-dynamic-R01240-2026-03-01-to-05.xml", "EGP", 15.6754 / 10, 15.5019 / 10},
    };
    for (const auto& c : cases) {
        const std::vector<DailyRates> days = ReadBankOfRussiaXml(FixtureBytes(c.file));
        ASSERT_EQ(days.size(), 3u) << c.file;
        EXPECT_EQ(days[0].date, "2026-03-03");
        EXPECT_EQ(days[2].date, "2026-03-05");
        EXPECT_EQ(days[0].perEuro, (PerEuroRates{{c.code, c.first}})) << c.file;
        EXPECT_EQ(days[2].perEuro, (PerEuroRates{{c.code, c.last}})) << c.file;
    }
}

TEST(BankOfRussiaReaderTest, AnEmptySeriesGivesNoDays) {
    EXPECT_TRUE(ReadBankOfRussiaXml("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                    "<ValCurs ID=\"R01239\" DateRange1=\"01.03.1990\" "
                                    "DateRange2=\"05.03.1990\" name=\"Foreign Currency Market "
                                    "Dynamic\"></ValCurs>")
                    .empty());
    EXPECT_TRUE(ReadBankOfRussiaXml("<ValCurs ID=\"R01239\" DateRange1=\"01.03.1990\" "
                                    "DateRange2=\"05.03.1990\" />")
                    .empty());
}

TEST(BankOfRussiaReaderTest, RefusesWhatIsNoBankOfRussiaFile) {
    const std::string daily = FixtureBytes(kDailyFile);
    const std::string series = FixtureBytes(kEuroSeries);
    const std::string valute = "<Valute ID=\"R01239\"><CharCode>EUR</CharCode>";
    const std::string rest = "<Nominal>1</Nominal><Value>88,2826</Value></Valute>";
    const auto dailyOf = [](const std::string& body) {
        return "<ValCurs Date=\"25.04.2026\" name=\"x\">" + body + "</ValCurs>";
    };
    const std::string cases[] = {
        "",
        "<html><body>Error</body></html>",
        "<ValCurs>Error in parameters</ValCurs>",
        "<ValCurs Date=\"25.04.2026\" name=\"Foreign Currency Market\"></ValCurs>",
        "<ValCurs Date=\"31.04.2026\">" + valute + rest + "</ValCurs>",
        "<ValCurs Date=\"2026-04-25\">" + valute + rest + "</ValCurs>",
        dailyOf(valute + rest) + dailyOf(valute + rest),
        dailyOf(valute + rest + valute + rest),
        dailyOf("<Valute><CharCode>eur</CharCode>" + rest),
        dailyOf("<Valute ID=\"R01239\"><CharCode>USD</CharCode>" + rest),
        dailyOf(valute + "<Nominal>0</Nominal><Value>88,2826</Value></Valute>"),
        dailyOf(valute + "<Nominal>1,5</Nominal><Value>88,2826</Value></Valute>"),
        dailyOf(valute + "<Nominal>10000000000</Nominal><Value>88,2826</Value></Valute>"),
        dailyOf(valute + "<Value>88,2826</Value></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal><Value>88.2826</Value></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal><Value>88,28,26</Value></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal><Value>-88,2826</Value></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal><Value></Value></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal><Value/></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal><Value>88,2826</Value><Value>1</Value></Valute>"),
        dailyOf(valute + "<Nominal>1</Nominal><Value><b>88</b></Value></Valute>"),
        dailyOf(valute + rest + "88,2826"),
        dailyOf("<Record Date=\"25.04.2026\" Id=\"R01239\"><Nominal>1</Nominal>"
                "<Value>88,2826</Value></Record>"),
        // A decimal comma read as nothing, or VunitRate of another rate.
        ReplacedAll(daily, "<VunitRate>88,2826</VunitRate>", "<VunitRate>882826</VunitRate>"),
        ReplacedAll(daily, "<VunitRate>1,43507</VunitRate>", "<VunitRate>14,3507</VunitRate>"),
        ReplacedAll(daily, "<VunitRate>5,39256E-05</VunitRate>",
                    "<VunitRate>5,39256E-04</VunitRate>"),
        ReplacedAll(daily, "<VunitRate>5,39256E-05</VunitRate>", "<VunitRate>5,39256E</VunitRate>"),
        ReplacedAll(series, "Id=\"R01239\"><Nominal>1</Nominal><Value>90,3098",
                    "Id=\"R01235\"><Nominal>1</Nominal><Value>90,3098"),
        ReplacedAll(series, "R01239", "R09999"),
        ReplacedAll(series, "Record Date=\"04.03.2026\"", "Record Date=\"03.03.2026\""),
        ReplacedAll(series, "Record Date=\"04.03.2026\"", "Record"),
        ReplacedAll(series, "DateRange2=\"05.03.2026\" ", ""),
        "<!DOCTYPE ValCurs [<!ENTITY a 'b'>]>" + series,
        // Text after the root element, as well as before it.
        daily + "junk",
        series + "\n1",
        daily + "\n<!-- x -->junk\n",
        daily + "junk<!-- x -->",
        // A field's text on both sides of a comment is no plain figure.
        dailyOf(valute + "<Nominal>1</Nominal><Value>1<!-- x -->88,2826</Value></Valute>"),
    };
    for (const std::string& text : cases) {
        EXPECT_THROW(ReadBankOfRussiaXml(text), RatesFormatError) << text;
    }
}

TEST(BankOfRussiaReaderTest, TakesWhiteSpaceAndCommentsAfterTheRootElement) {
    for (const char* file : {kDailyFile, kEuroSeries}) {
        const std::string text = FixtureBytes(file);
        const std::vector<DailyRates> days = ReadBankOfRussiaXml(text);
        const std::vector<DailyRates> followed =
            ReadBankOfRussiaXml(text + "\r\n<!-- x -->\n<?pi x?>\t\n");
        ASSERT_EQ(followed.size(), days.size()) << file;
        EXPECT_EQ(followed.back().perEuro, days.back().perEuro) << file;
    }
}

// Cut before its last byte, either file is no longer well formed: refused,
// never read as fewer rates.
TEST(BankOfRussiaReaderTest, RefusesAFileCutAtAnyByte) {
    for (const char* file : {kDailyFile, kEuroSeries}) {
        const std::string whole = FixtureBytes(file);
        ASSERT_FALSE(ReadBankOfRussiaXml(whole).empty());
        for (std::size_t size = 0; size < whole.size(); ++size) {
            EXPECT_THROW(ReadBankOfRussiaXml(std::string_view(whole).substr(0, size)),
                         RatesFormatError)
                << file << " cut to " << size << " bytes";
        }
    }
}

TEST(BankOfRussiaReaderTest, KnowsTheIdsOfTheDailyFile) {
    EXPECT_EQ(BankOfRussiaCodeOf("R01239"), "EUR");
    EXPECT_EQ(BankOfRussiaCodeOf("R01240"), "EGP");
    EXPECT_EQ(BankOfRussiaCodeOf("R01150"), "VND");
    EXPECT_EQ(BankOfRussiaIdOf("EUR"), "R01239");
    EXPECT_EQ(BankOfRussiaCodeOf("R09999"), std::nullopt);
    EXPECT_EQ(BankOfRussiaIdOf("RUB"), std::nullopt);
}

}  // namespace
}  // namespace rates
