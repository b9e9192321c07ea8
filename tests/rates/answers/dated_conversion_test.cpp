// Conversions on a given day: the day's rates or the nearest earlier day's,
// the newest for a later date, and the errors of a date that has none.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/fetching/fetched_rates_check.h"
#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {
namespace {

using testing_support::ShippedRates;

std::string Success(const char* date, const char* from, const char* to, const char* figures) {
    return std::string(R"({"errNum":0,"errMsg":"success","retData":{"date":")") + date +
           R"(","time":"16:00:00","fromCurrency":")" + from + R"(","amount":100,"toCurrency":")" +
           to + R"(",)" + figures + "}}";
}

TEST(DatedConversionTest, AnswersWithTheDayOrTheNearestEarlierOne) {
    const std::shared_ptr<const ServedRates> served = ShippedRates();
    struct Case {
        const char* query;
        std::string body;
    };
    const Case cases[] = {
        // A working day.
        {"fromCurrency=CNY&toCurrency=USD&amount=100&date=2015-04-22",
         Success("2015-04-22", "CNY", "USD", R"("currency":0.161444,"convertedamount":16.14)")},
        // A Saturday: the Friday before.
        {"fromCurrency=CNY&toCurrency=USD&amount=100&date=2015-04-25",
         Success("2015-04-24", "CNY", "USD", R"("currency":0.161425,"convertedamount":16.14)")},
        // The first day, and the parameter anywhere in the query.
        {"date=1999-01-04&fromCurrency=USD&toCurrency=JPY&amount=100",
         Success("1999-01-04", "USD", "JPY", R"("currency":113.4363,"convertedamount":11343.63)")},
        // After the newest day: the newest.
        {"fromCurrency=CNY&toCurrency=USD&amount=100&date=2099-12-31",
         Success("2026-02-20", "CNY", "USD", R"("currency":0.144746,"convertedamount":14.47)")},
        // Without a date: the newest, as ever.
        {"fromCurrency=CNY&toCurrency=USD&amount=100",
         Success("2026-02-20", "CNY", "USD", R"("currency":0.144746,"convertedamount":14.47)")},
        // CNY has rates from 2005-04-01 on.
        {"fromCurrency=CNY&toCurrency=USD&amount=100&date=2005-04-01",
         Success("2005-04-01", "CNY", "USD", R"("currency":0.120824,"convertedamount":12.08)")},
        {"fromCurrency=CNY&toCurrency=USD&amount=100&date=2005-03-31",
         R"({"errNum":15,"errMsg":"货币 CNY 在 2005-03-31 没有参考汇率","retData":[]})"},
        {"fromCurrency=USD&toCurrency=CNY&amount=100&date=2005-04-02",
         Success("2005-04-01", "USD", "CNY", R"("currency":8.27649,"convertedamount":827.65)")},
        {"fromCurrency=CNY&toCurrency=USD&amount=100&date=1999-01-01",
         R"({"errNum":14,"errMsg":"没有这一天的参考汇率：汇率从 1999-01-04 开始","retData":[]})"},
        {"fromCurrency=CNY&toCurrency=USD&amount=100&date=2015-04-22&date=2015-04-23",
         R"({"errNum":2,"errMsg":"参数 date 只能出现一次","retData":[]})"},
        // Unknown codes keep their own error on any day.
        {"fromCurrency=XYZ&toCurrency=USD&amount=100&date=2015-04-22",
         R"({"errNum":3,"errMsg":"fromCurrency 不是已知的货币代码","retData":[]})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnswerConversion(c.query, *served).body, c.body) << c.query;
    }
}

TEST(DatedConversionTest, RefusesAMalformedDate) {
    const std::shared_ptr<const ServedRates> served = ShippedRates();
    for (const char* date : {"", "2015-02-30", "2015-4-25", "20150425", "2015-04-25T00:00",
                             "2015-13-01", "+015-04-25", "2015-04-25%00"}) {
        EXPECT_EQ(
            AnswerConversion(std::string("fromCurrency=CNY&toCurrency=USD&amount=100&date=") + date,
                             *served)
                .body,
            R"({"errNum":13,"errMsg":"日期必须写成 YYYY-MM-DD，例如 2015-04-22","retData":[]})")
            << date;
    }
}

// Served for another day by default (--date), a dated request still
// reaches the newest day.
TEST(DatedConversionTest, ADefaultDayLeavesTheNewestReachable) {
    const auto history = std::make_shared<RateHistory>(testing_support::ShippedHistory());
    const ServedRates served(history, "2015-04-22", "the test");
    EXPECT_EQ(served.Book().Date(), "2015-04-22");
    EXPECT_EQ(served.NewestDate(), "2026-02-20");
    EXPECT_NE(AnswerConversion("fromCurrency=CNY&toCurrency=USD&amount=100", served)
                  .body.find(R"("date":"2015-04-22")"),
              std::string::npos);
    EXPECT_NE(AnswerConversion("fromCurrency=CNY&toCurrency=USD&amount=100&date=2030-01-01", served)
                  .body.find(R"("date":"2026-02-20")"),
              std::string::npos);
}

TEST(FetchedRatesCheckTest, TakesOnlyANewerOrSameDayWithEveryCurrency) {
    const std::shared_ptr<const ServedRates> served = ShippedRates();
    const auto fetched = [](const std::string& csv) {
        RateHistory history;
        LoadRatesBytes(csv, "the file", history);
        return history;
    };
    const std::string codes =
        "USD,JPY,CZK,DKK,GBP,HUF,PLN,RON,SEK,CHF,ISK,NOK,TRY,AUD,BRL,CAD,CNY,HKD,IDR,ILS,INR,KRW,"
        "MXN,MYR,NZD,PHP,SGD,THB,ZAR";
    const std::string rates =
        "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"
        "25,26,27,28,29";
    struct Case {
        std::string csv;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"Date," + codes + "\n2026-05-28," + rates + "\n", std::nullopt},
        {"Date," + codes + "\n2026-02-20," + rates + "\n", std::nullopt},
        {"Date," + codes + ",XAU\n2026-05-28," + rates + ",3000\n", std::nullopt},
        {"Date," + codes + "\n2026-02-19," + rates + "\n",
         "its date 2026-02-19 is older than the 2026-02-20 served"},
        {"Date,USD,JPY\n2026-05-28,1.1,160\n", "it has no rate for AUD on 2026-05-28"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefusalOf(fetched(c.csv), *served), c.refusal) << c.csv;
    }
}

TEST(FetchedRatesCheckTest, TakesAHistoryPieceOnlyOfTheDaysAskedFor) {
    const auto fetched = [](const std::string& csv) {
        RateHistory history;
        if (!csv.empty()) {
            LoadRatesBytes(csv, "the file", history);
        }
        return history;
    };
    struct Case {
        std::string csv;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"Date,USD\n2001-12-31,0.9\n2001-01-02,0.94\n", std::nullopt},
        // Days without rates of the series.
        {"", std::nullopt},
        // A source that answers every query with its daily file.
        {"Date,USD\n2026-05-28,1.16\n",
         "its days 2026-05-28 to 2026-05-28 are not all within the 2001-01-01 to 2001-12-31 "
         "asked for"},
        {"Date,USD\n2002-01-02,0.9\n2001-12-31,0.9\n",
         "its days 2001-12-31 to 2002-01-02 are not all within the 2001-01-01 to 2001-12-31 "
         "asked for"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PieceRefusalOf(fetched(c.csv), "2001-01-01", "2001-12-31"), c.refusal) << c.csv;
    }
}

TEST(SavedRatesTest, ListsTheSavedFilesByDateAndNothingElse) {
    const testing_support::ScratchDirectory data;
    for (const char* name :
         {"eurofxref-2026-05-28.xml", "eurofxref-2026-03-02.csv.gz", "eurofxref-2026-04-01.csv",
          "eurofxref-2026-05-29.xml.partial", "eurofxref-2026-02-30.xml", "eurofxref-hist.csv.gz",
          "notes.txt", "source-validators.txt"}) {
        std::ofstream(data.Path() / name) << "x";
    }
    std::vector<std::string> names;
    for (const std::filesystem::path& file : rates::testing_support::SavedRatesFiles(data.Path())) {
        const std::u8string name = file.filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"eurofxref-2026-03-02.csv.gz", "eurofxref-2026-04-01.csv",
                                        "eurofxref-2026-05-28.xml"}));
    EXPECT_TRUE(rates::testing_support::SavedRatesFiles(data.Path() / "absent").empty());
}

TEST(SavedRatesTest, KeepsTheValidatorsOfOneLineEach) {
    const testing_support::ScratchDirectory data;
    EXPECT_FALSE(rates::testing_support::LoadValidators(data.Path()));
    rates::testing_support::SaveValidators(
        data.Path(), {"http://127.0.0.1:1/d.xml", "2026-05-28", {"\"v1\"", "Thu"}});
    const std::optional<SavedValidators> saved =
        rates::testing_support::LoadValidators(data.Path());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->source, "http://127.0.0.1:1/d.xml");
    EXPECT_EQ(saved->validators.etag, "\"v1\"");
    EXPECT_EQ(saved->validators.lastModified, "Thu");
    // A value that would break its line is not kept.
    rates::testing_support::SaveValidators(
        data.Path(), {"http://127.0.0.1:1/d.xml", "2026-05-28", {"a\nsource x", ""}});
    EXPECT_EQ(rates::testing_support::LoadValidators(data.Path())->validators.etag, "");
    EXPECT_EQ(rates::testing_support::LoadValidators(data.Path())->source,
              "http://127.0.0.1:1/d.xml");
}

}  // namespace
}  // namespace rates
