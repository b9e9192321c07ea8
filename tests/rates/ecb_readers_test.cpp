#include <gtest/gtest.h>

#include <string>

#include "tools/rates/ecb_csv_reader.h"
#include "tools/rates/ecb_xml_reader.h"
#include "tools/rates/rate_history.h"

namespace rates {
namespace {

const std::string kSharedData = VANTELLE_SHARED_DATA_DIR;

constexpr const char* kDailyXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<gesmes:Envelope xmlns:gesmes="http://www.gesmes.org/xml/2002-08-01" xmlns="http://www.ecb.int/vocabulary/2002-08-01/eurofxref">
	<gesmes:subject>Reference rates</gesmes:subject>
	<gesmes:Sender>
		<gesmes:name>European Central Bank</gesmes:name>
	</gesmes:Sender>
	<!-- a comment with <Cube> in it -->
	<Cube>
		<Cube time='2026-05-28'>
			<Cube currency='USD' rate='1.1617'/>
			<Cube currency="JPY" rate="185.24" />
			<Cube currency='ISK' rate='143.20'/>
		</Cube>
	</Cube>
</gesmes:Envelope>)";

TEST(EcbXmlReaderTest, ReadsTheDailyFile) {
    const std::vector<DailyRates> days = ReadEcbXml(kDailyXml);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].date, "2026-05-28");
    EXPECT_EQ(days[0].perEuro, (PerEuroRates{{"ISK", 143.2}, {"JPY", 185.24}, {"USD", 1.1617}}));
}

TEST(EcbXmlReaderTest, ReadsSeveralDatesAndEmptyDays) {
    const std::vector<DailyRates> days = ReadEcbXml(
        "\xEF\xBB\xBF<Cube><Cube time='2026-02-20'><Cube currency='USD' rate='1.1767'/></Cube>"
        "<Cube time='2026-02-19'/><Cube time='2026-02-18'><Cube currency='USD' rate='1.18'/>"
        "</Cube></Cube>");
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].perEuro.at("USD"), 1.1767);
    EXPECT_TRUE(days[1].perEuro.empty());
    EXPECT_EQ(days[2].date, "2026-02-18");
}

TEST(EcbXmlReaderTest, RefusesWhatIsNoEcbFile) {
    const char* const bad[] = {
        "<Cube><Cube time='2026-02-20'><Cube currency='USD' rate='1.1'/></Cube>",
        "<Cube><Cube time='2026-02-20'></Cube></Envelope>",
        "<Cube time='2026-02-20'><Cube currency='USD' rate='1.1'></Cube>",
        "<Cube><Cube currency='USD' rate='1.1'/></Cube>",
        "<Cube time='2026-02-30'/>",
        "<Cube time='2026-02-20'><Cube currency='usd' rate='1.1'/></Cube>",
        "<Cube time='2026-02-20'><Cube currency='USD' rate='0'/></Cube>",
        "<Cube time='2026-02-20'><Cube currency='USD' rate='abc'/></Cube>",
        "<Cube time='2026-02-20'><Cube currency='USD'/></Cube>",
        ("<Cube time='2026-02-20'><Cube currency='USD' rate='1.1'/>"
         "<Cube currency='USD' rate='1.2'/></Cube>"),
        "<Cube time='2026-02-20'/><Cube time='2026-02-20'/>",
        "<Cube time='2026-02-20'><Cube time='2026-02-19'/></Cube>",
        "<!DOCTYPE x [<!ENTITY a 'b'>]><Cube time='2026-02-20'/>",
        "<Cube time='2026-02-20",
        "<Cube time=2026-02-20/>",
        "<Cube time='2026-02-20'currency='USD'/>",
        "<!-- never closed <Cube time='2026-02-20'/>",
    };
    for (const char* text : bad) {
        EXPECT_THROW(ReadEcbXml(text), RatesFormatError) << text;
    }
}

TEST(EcbXmlReaderTest, NamesTheLineOfAFault) {
    try {
        ReadEcbXml("<Cube>\n<Cube time='2026-02-20'>\n<Cube currency='USD' rate='x'/>\n</Cube>");
        FAIL();
    } catch (const RatesFormatError& error) {
        EXPECT_EQ(error.line, 3u);
        EXPECT_STREQ(error.what(), "line 3: bad rate 'x' for USD");
    }
}

TEST(EcbCsvReaderTest, ReadsTheHistoryForm) {
    const std::vector<DailyRates> days = ReadEcbCsv(
        "Date,USD,JPY,RUB,\n"
        "2026-02-20,1.1767,182.63,N/A,\n"
        "2022-03-01,1.1162,128.15,117.201,\n");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, "2026-02-20");
    EXPECT_EQ(days[0].perEuro, (PerEuroRates{{"JPY", 182.63}, {"USD", 1.1767}}));
    EXPECT_EQ(days[1].perEuro.at("RUB"), 117.201);
}

TEST(EcbCsvReaderTest, TakesBlanksCrLfAndNoTrailingComma) {
    const std::vector<DailyRates> days = ReadEcbCsv(
        "\xEF\xBB\xBF"
        "Date, USD, JPY\r\n2026-02-20, 1.1767, 182.63\r\n\r\n");
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].perEuro.at("JPY"), 182.63);
}

TEST(EcbCsvReaderTest, RefusesWhatIsNoEcbFile) {
    const char* const bad[] = {
        "",
        "Day,USD,\n2026-02-20,1.1,\n",
        "Date,USD,USD,\n",
        "Date,usd,\n",
        "Date,USD,JPY,\n2026-02-20,1.1,\n",
        "Date,USD,\n2026-02-20,1.1,2.2,\n",
        "Date,USD,\n20 February 2026,1.1,\n",
        "Date,USD,\n2026-02-20,1.1.1,\n",
        "Date,USD,\n2026-02-20,1.1,\n2026-02-20,1.2,\n",
    };
    for (const char* text : bad) {
        EXPECT_THROW(ReadEcbCsv(text), RatesFormatError) << text;
    }
}

TEST(EcbCsvReaderTest, NamesTheLineOfAFault) {
    try {
        ReadEcbCsv("Date,USD,\n2026-02-20,1.1,\n2026-02-19,-1,\n");
        FAIL();
    } catch (const RatesFormatError& error) {
        EXPECT_EQ(error.line, 3u);
    }
}

TEST(EcbSharedFilesTest, ReadsTheWholeHistory) {
    RateHistory history;
    LoadRatesFile(kSharedData + "/eurofxref-hist.csv", history);
    EXPECT_EQ(history.NewestDate(), "2026-02-20");
    const PerEuroRates* newest = history.RatesOn("2026-02-20");
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->size(), 29u);
    EXPECT_EQ(newest->at("USD"), 1.1767);
    EXPECT_EQ(newest->at("IDR"), 19872.87);
    EXPECT_EQ(history.RatesOn("2022-03-01")->at("RUB"), 117.201);
    EXPECT_FALSE(history.RatesOn("2022-03-02")->contains("RUB"));
    EXPECT_EQ(history.RatesOn("1999-01-04")->at("USD"), 1.1789);
}

TEST(EcbSharedFilesTest, ReadsTheDailyFile) {
    RateHistory history;
    LoadRatesFile(kSharedData + "/eurofxref-daily.xml", history);
    EXPECT_EQ(history.NewestDate(), "2026-05-28");
    EXPECT_EQ(history.RatesOn("2026-05-28")->size(), 29u);
    EXPECT_EQ(history.RatesOn("2026-05-28")->at("GBP"), 0.86665);
}

// The shipped file holds the history's figures of its date, all of them.
TEST(EcbSharedFilesTest, ShippedFileMatchesTheHistory) {
    RateHistory shipped;
    LoadRatesFile(VANTELLE_RATES_SHIPPED_FILE, shipped);
    RateHistory history;
    LoadRatesFile(kSharedData + "/eurofxref-hist.csv", history);
    const std::string& date = shipped.NewestDate();
    ASSERT_NE(history.RatesOn(date), nullptr);
    EXPECT_EQ(*shipped.RatesOn(date), *history.RatesOn(date));
}

TEST(RateHistoryTest, LaterFilesWinForTheSameDate) {
    RateHistory history;
    history.Add(ReadEcbCsv("Date,USD,JPY,\n2026-02-20,1.1,180,\n"));
    history.Add(ReadEcbXml("<Cube time='2026-02-20'><Cube currency='USD' rate='1.2'/></Cube>"));
    EXPECT_EQ(*history.RatesOn("2026-02-20"), (PerEuroRates{{"JPY", 180.0}, {"USD", 1.2}}));
}

TEST(RateHistoryTest, FileErrorsNameTheFile) {
    RateHistory history;
    for (const std::string& path : {std::string("/nonexistent/rates.xml"), std::string("/")}) {
        try {
            LoadRatesFile(path, history);
            FAIL() << path;
        } catch (const RatesFileError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(path + ": ")) << error.what();
        }
    }
    EXPECT_TRUE(history.Empty());
}

}  // namespace
}  // namespace rates
