#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/rates/sources/fixture_bytes.h"
#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/rates_source.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/sources/default_rates_files.h"
#include "tools/rates/sources/ecb_csv_reader.h"
#include "tools/rates/sources/ecb_xml_reader.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {
namespace {

using testing_support::Gzip;

const std::string kFixtures = VANTELLE_RATES_FIXTURES;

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

// After the root element only white space, comments and processing
// instructions may follow.
TEST(EcbXmlReaderTest, RefusesTextAfterTheRootElement) {
    const std::string file =
        "<Cube><Cube time='2026-02-20'><Cube currency='USD' rate='1.1767'/></Cube></Cube>";
    for (const std::string& after :
         {std::string("1"), std::string("\n<!-- x -->junk\n"), std::string("junk<!-- x -->"),
          std::string("<Cube/>"), std::string("<Cube time='2026-02-19'/>")}) {
        EXPECT_THROW(ReadEcbXml(file + after), RatesFormatError) << after;
    }
    for (const std::string& after :
         {std::string("\r\n"), std::string("\n<!-- x -->\n<?pi x?>\t\n")}) {
        EXPECT_EQ(ReadEcbXml(file + after).size(), 1u) << after;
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
    const RatesTable table = ReadEcbCsv(
        "Date,USD,JPY,RUB,\n"
        "2026-02-20,1.1767,182.63,N/A,\n"
        "2022-03-01,1.1162,128.15,117.201,\n");
    ASSERT_EQ(table.DayCount(), 2u);
    EXPECT_EQ(table.Codes(), (std::vector<std::string>{"USD", "JPY", "RUB"}));
    EXPECT_EQ(table.Date(0), "2026-02-20");
    EXPECT_EQ(table.RatesOf(0), (PerEuroRates{{"JPY", 182.63}, {"USD", 1.1767}}));
    EXPECT_EQ(table.RatesOf(1).at("RUB"), 117.201);
}

TEST(EcbCsvReaderTest, TakesBlanksCrLfAndNoTrailingComma) {
    const RatesTable table = ReadEcbCsv(
        "\xEF\xBB\xBF"
        "Date, USD, JPY\r\n2026-02-20, 1.1767, 182.63\r\n\r\n");
    ASSERT_EQ(table.DayCount(), 1u);
    EXPECT_EQ(table.RatesOf(0).at("JPY"), 182.63);
}

// The text may come in pieces cut anywhere, as a file is read or unpacked.
TEST(EcbCsvReaderTest, ReadsTextCutAnywhere) {
    const std::string text =
        "\xEF\xBB\xBF"
        "Date,USD,JPY,\r\n2026-02-20,1.1767,182.63,\r\n\n2026-02-19,1.18,N/A,\r\n";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        EcbCsvReader reader;
        reader.Take(std::string_view(text).substr(0, cut));
        reader.Take(std::string_view(text).substr(cut));
        const RatesTable table = reader.Finish();
        ASSERT_EQ(table.DayCount(), 2u) << cut;
        EXPECT_EQ(table.RatesOf(0), (PerEuroRates{{"JPY", 182.63}, {"USD", 1.1767}})) << cut;
        EXPECT_EQ(table.RatesOf(1), (PerEuroRates{{"USD", 1.18}})) << cut;
    }
}

TEST(EcbCsvReaderTest, RefusesWhatIsNoEcbFile) {
    std::string manyCodes = "Date";
    for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'I'; ++b) {
            manyCodes += std::string(",X") + a + b;
        }
    }
    const std::string bad[] = {
        manyCodes + "\n",
        "",
        "Day,USD,\n2026-02-20,1.1,\n",
        "Date,USD,USD,\n",
        "Date,usd,\n",
        "Date,USD,JPY,\n2026-02-20,1.1,\n",
        "Date,USD,\n2026-02-20,1.1,2.2,\n",
        "Date,USD,\n20 February 2026,1.1,\n",
        "Date,USD,\n2026-02-20,1.1.1,\n",
        "Date,USD,\n2026-02-20,1.1,\n2026-02-20,1.2,\n",
        "Date,USD,\n2026-02-20," + std::string(kMaxCsvLineBytes, '1') + ",\n",
    };
    for (const std::string& text : bad) {
        EXPECT_THROW(ReadEcbCsv(text), RatesFormatError) << text.substr(0, 80);
    }
}

// A file cut inside its last line would give a shorter number ("1" for
// 1.17): it is refused, whichever way its bytes come.
TEST(EcbCsvReaderTest, RefusesALastLineWithoutItsLineEnd) {
    const std::string header = "Date,USD,\n";
    for (const std::string& rest :
         {std::string("2026-02-20,1"), std::string("2026-02-20,1."), std::string("2026-02-20,1.1"),
          std::string("2026-02-20,1.17"), std::string("2026-02-20,1.17,"),
          std::string("2026-02-20,1.17,\r"), std::string("2026-02-20,1.17,\n2026-02-19,1.2")}) {
        const std::string text = header + rest;
        EXPECT_THROW(ReadEcbCsv(text), RatesFormatError) << text;
        for (const std::string& bytes :
             {text, Gzip(text), Gzip(header) + Gzip(rest),
              Gzip(text.substr(0, text.size() - 1)) + Gzip(text.substr(text.size() - 1))}) {
            RateHistory history;
            try {
                LoadRatesBytes(bytes, "the file", history);
                ADD_FAILURE() << "taken: " << text;
            } catch (const RatesFileError& error) {
                EXPECT_NE(std::string(error.what()).find("cut off"), std::string::npos)
                    << error.what();
            }
            EXPECT_TRUE(history.Empty());
        }
    }
    EXPECT_THROW(ReadEcbCsv("Date,USD"), RatesFormatError);
}

// Cut at any byte, the history is refused or read as its whole lines before
// the cut: a cut never changes a rate, packed or not.
TEST(EcbCsvReaderTest, AFileCutAnywhereIsRefusedOrReadToItsLastWholeLine) {
    const std::string whole =
        "Date,USD,JPY,\r\n2026-02-20,1.1767,182.63,\r\n2026-02-19,1.18,N/A,\r\n"
        "2026-02-18,1.1795,180.9,\r\n";
    RateHistory all;
    LoadRatesBytes(whole, "whole", all);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::string cut = whole.substr(0, size);
        for (const std::string& bytes : {cut, Gzip(cut)}) {
            RateHistory history;
            try {
                LoadRatesBytes(bytes, "cut", history);
            } catch (const RatesFileError&) {
                continue;
            }
            EXPECT_EQ(whole[size - 1], '\n') << "taken when cut to " << size << " bytes";
            for (std::optional<std::string> day = history.NewestDate(); day;
                 day = history.DayOnOrBefore(DaysBefore(*day, 1))) {
                const PerEuroRates rates = *history.RatesOn(*day);
                for (const auto& [code, rate] : rates) {
                    EXPECT_EQ(rate, all.RatesOn(*day)->at(code)) << size << " " << code;
                }
            }
        }
    }
}

// The bound on a line holds to the byte, with its CR LF not counted, also
// when the CR ends one unpacked piece and the LF begins the next.
TEST(EcbCsvReaderTest, TheLineBoundCountsTheSameBytesWholeOrInPieces) {
    const std::string header =
        "\xEF\xBB\xBF"
        "Date,USD,\r\n";
    const auto lineOf = [](std::size_t bytes) {
        const std::string start = "2026-02-20,";
        const std::string end = "1.17,";
        return start + std::string(bytes - start.size() - end.size(), ' ') + end;
    };
    for (const std::size_t bytes : {kMaxCsvLineBytes, kMaxCsvLineBytes + 1}) {
        const std::string line = lineOf(bytes) + "\r";
        const std::string text = header + line + "\n";
        const bool within = bytes <= kMaxCsvLineBytes;
        if (within) {
            EXPECT_EQ(ReadEcbCsv(text).DayCount(), 1u);
        } else {
            EXPECT_THROW(ReadEcbCsv(text), RatesFormatError);
        }
        for (const std::string& packed :
             {Gzip(text), Gzip(header + line) + Gzip("\n"), Gzip(header) + Gzip(line + "\n"),
              Gzip(header.substr(0, 2)) + Gzip(header.substr(2) + line) + Gzip("\n")}) {
            RateHistory history;
            try {
                LoadRatesBytes(packed, "the file", history);
                EXPECT_TRUE(within) << bytes;
                EXPECT_EQ(history.RatesOn("2026-02-20")->at("USD"), 1.17);
            } catch (const RatesFileError& error) {
                EXPECT_FALSE(within) << bytes << ": " << error.what();
            }
        }
    }
}

TEST(EcbCsvReaderTest, NamesTheLineOfAFault) {
    struct Case {
        const char* text;
        size_t line;
    };
    for (const Case& c : {Case{"Date,USD,\n2026-02-20,1.1,\n2026-02-19,-1,\n", 3},
                          Case{"Date,USD,\n2026-02-20,1.1,\n\n2026-02-19,1,2,\n", 4},
                          Case{"Date,USD,\n2026-02-20,1.1,\n2026-02-19,1,\n2026-02-20,1,\n", 4}}) {
        try {
            ReadEcbCsv(c.text);
            ADD_FAILURE() << c.text;
        } catch (const RatesFormatError& error) {
            EXPECT_EQ(error.line, c.line) << c.text;
        }
    }
}

TEST(ShippedRatesTest, ReadsTheWholeHistory) {
    const RateHistory& history = testing_support::ShippedHistory();
    EXPECT_EQ(history.DayCount(), 6949u);
    EXPECT_EQ(history.NewestDate(), "2026-02-20");
    const std::optional<PerEuroRates> newest = history.RatesOn("2026-02-20");
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->size(), 29u);
    EXPECT_EQ(newest->at("USD"), 1.1767);
    EXPECT_EQ(newest->at("IDR"), 19872.87);
    EXPECT_EQ(history.RatesOn("2022-03-01")->at("RUB"), 117.201);
    EXPECT_FALSE(history.RatesOn("2022-03-02")->contains("RUB"));
    EXPECT_EQ(history.RatesOn("1999-01-04")->at("USD"), 1.1789);
    EXPECT_FALSE(history.RatesOn("1999-01-03"));
    EXPECT_FALSE(history.RatesOn("2015-04-25"));
    EXPECT_EQ(history.Codes().size(), 41u);
}

TEST(ShippedRatesTest, ReadsTheDailyFile) {
    RateHistory history;
    LoadRatesFile(kFixtures + "/eurofxref-daily.xml", history);
    EXPECT_EQ(history.NewestDate(), "2026-05-28");
    EXPECT_EQ(history.RatesOn("2026-05-28")->size(), 29u);
    EXPECT_EQ(history.RatesOn("2026-05-28")->at("GBP"), 0.86665);
}

// The small fixture of 2026-02-20 holds the history's figures of that day, all of them.
TEST(ShippedRatesTest, TheFixtureOfTheNewestDayMatchesTheHistory) {
    RateHistory fixture;
    LoadRatesFile(kFixtures + "/eurofxref-2026-02-20.xml", fixture);
    const std::string& date = fixture.NewestDate();
    ASSERT_EQ(date, "2026-02-20");
    EXPECT_EQ(*fixture.RatesOn(date), *testing_support::ShippedHistory().RatesOn(date));
}

// A newer daily file beside the history: both are read, the newer day served.
TEST(ShippedRatesTest, DefaultsToTheHistoryAndTheDailyFileBesideIt) {
    const testing_support::ScratchDirectory scratch;
    const std::filesystem::path& folder = scratch.Path();
    EXPECT_EQ(DefaultRatesFiles(folder),
              (std::vector<std::filesystem::path>{folder / "eurofxref-hist.csv.gz"}));
    std::filesystem::copy_file(VANTELLE_RATES_HISTORY, folder / "eurofxref-hist.csv.gz");
    std::filesystem::copy_file(kFixtures + "/eurofxref-daily.xml", folder / "eurofxref-daily.xml");
    const std::vector<std::filesystem::path> files = DefaultRatesFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    RateHistory history;
    for (const std::filesystem::path& file : files) {
        LoadRatesFile(file, history);
    }
    EXPECT_EQ(history.DayCount(), 6950u);
    EXPECT_EQ(MakeRateBook(history, std::nullopt).Date(), "2026-05-28");
    EXPECT_EQ(MakeRateBook(history, "2026-02-20").PerEuro().at("USD"), 1.1767);
}

TEST(RateHistoryTest, LaterFilesWinForTheSameDate) {
    RateHistory history;
    history.Add(ReadEcbCsv("Date,USD,JPY,\n2026-02-20,1.1,180,\n2026-02-19,1.05,N/A,\n"));
    history.Add(ReadEcbXml("<Cube time='2026-02-20'><Cube currency='USD' rate='1.2'/></Cube>"));
    EXPECT_EQ(*history.RatesOn("2026-02-20"), (PerEuroRates{{"JPY", 180.0}, {"USD", 1.2}}));
    // A later file may bring currencies and days the earlier did not have.
    history.Add(ReadEcbCsv("Date,CNY,USD,\n2026-02-23,8,1.3,\n2026-02-19,7.9,N/A,\n"));
    EXPECT_EQ(*history.RatesOn("2026-02-19"), (PerEuroRates{{"CNY", 7.9}, {"USD", 1.05}}));
    EXPECT_EQ(*history.RatesOn("2026-02-20"), (PerEuroRates{{"JPY", 180.0}, {"USD", 1.2}}));
    EXPECT_EQ(*history.RatesOn("2026-02-23"), (PerEuroRates{{"CNY", 8.0}, {"USD", 1.3}}));
    EXPECT_EQ(history.NewestDate(), "2026-02-23");
    EXPECT_EQ(history.DayCount(), 3u);
    EXPECT_EQ(history.Codes(), (std::set<std::string, std::less<>>{"CNY", "JPY", "USD"}));
}

class RatesFileTest : public testing::Test {
  protected:
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path = folder_.Path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    const testing_support::ScratchDirectory folder_;
};

TEST_F(RatesFileTest, ReadsBothFormsPackedOrNot) {
    const std::string csv = "Date,USD,\n2026-02-20,1.1767,\n";
    const std::string xml =
        "<Cube><Cube time='2026-02-19'><Cube currency='USD' rate='1.18'/></Cube></Cube>";
    for (const std::filesystem::path& path :
         {Write("a.csv", csv), Write("a.csv.gz", Gzip(csv)), Write("a.xml", xml),
          Write("a.xml.gz", Gzip(xml)),
          Write("two.csv.gz", Gzip("Date,USD,\n") + Gzip(csv.substr(10)))}) {
        RateHistory history;
        LoadRatesFile(path, history);
        EXPECT_EQ(history.DayCount(), 1u) << path;
        EXPECT_TRUE(history.NewestDate() == "2026-02-20" || history.NewestDate() == "2026-02-19")
            << path;
    }
}

TEST_F(RatesFileTest, ErrorsNameTheFile) {
    const std::string packed = Gzip("Date,USD,\n2026-02-20,1.1767,\n");
    std::string damaged = packed;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    struct Case {
        std::string path;
        const char* message;
    };
    for (const Case& c : {
             Case{"/nonexistent/rates.xml", "cannot be opened"},
             Case{Write("cut.csv.gz", packed.substr(0, packed.size() - 6)).string(), "cut off"},
             Case{Write("damaged.csv.gz", damaged).string(), ""},
             Case{Write("empty.csv", "").string(), "empty"},
             Case{Write("nothing.xml", "<Cube/>").string(), "no dated rates"},
         }) {
        RateHistory history;
        try {
            LoadRatesFile(c.path, history);
            ADD_FAILURE() << c.path;
        } catch (const RatesFileError& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(DisplayName(c.path) + ": "))
                << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        EXPECT_TRUE(history.Empty());
    }
}

// Packed text is held to the same bound as plain text, however well it packs.
TEST_F(RatesFileTest, RefusesTooMuchUnpackedText) {
    const std::string huge = "<Cube>" + std::string(kMaxRatesFileBytes, ' ');
    const std::filesystem::path path = Write("huge.csv.gz", Gzip(huge));
    ASSERT_LT(std::filesystem::file_size(path), kMaxRatesFileBytes / 100);
    RateHistory history;
    try {
        LoadRatesFile(path, history);
        FAIL();
    } catch (const RatesFileError& error) {
        EXPECT_NE(std::string(error.what()).find("once unpacked"), std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace rates
