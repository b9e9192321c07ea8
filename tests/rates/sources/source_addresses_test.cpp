// The addresses each fetched source is asked at: its daily file for a day
// and a piece of its history, built on the address it is given, and the
// names of its saved files.
#include <gtest/gtest.h>

#include <string>

#include "tests/rates/support/service_sources.h"

namespace rates {
namespace {

TEST(SourceAddressesTest, EachSourceAsksItsDailyFileAndItsPiecesAsItsServiceWants) {
    struct Case {
        RatesSource source;
        std::string given;
        std::string daily;
        std::string piece;
    };
    // The daily file of 2026-05-28; the piece of 2026-03-01 to 2026-03-05,
    // or of its first day for a source that answers for one day at a time.
    const Case cases[] = {
        {testing_support::CentralBankOfUzbekistan(), "https://cbu.uz/en/arkhiv-kursov-valyut/json/",
         "https://cbu.uz/en/arkhiv-kursov-valyut/json/",
         "https://cbu.uz/en/arkhiv-kursov-valyut/json/all/2026-03-01/"},
        {testing_support::CentralBankOfUzbekistan(), "http://127.0.0.1:8000/json",
         "http://127.0.0.1:8000/json", "http://127.0.0.1:8000/json/all/2026-03-01/"},
        {testing_support::CentralBankOfUzbekistan(), "http://127.0.0.1:8000/json/?lang=en",
         "http://127.0.0.1:8000/json/?lang=en", "http://127.0.0.1:8000/json/all/2026-03-01/"},
        {testing_support::MonetaryAuthorityOfMacao(),
         "https://www.amcm.gov.mo/api/v1.0/cms/financial_info",
         "https://www.amcm.gov.mo/api/v1.0/cms/financial_info"
         "?Begin=20260514&End=20260528&QueryType=1",
         "https://www.amcm.gov.mo/api/v1.0/cms/financial_info"
         "?Begin=20260301&End=20260305&QueryType=1"},
        {testing_support::MonetaryAuthorityOfMacao(), "http://127.0.0.1:8000/info?lang=en",
         "http://127.0.0.1:8000/info?lang=en&Begin=20260514&End=20260528&QueryType=1",
         "http://127.0.0.1:8000/info?lang=en&Begin=20260301&End=20260305&QueryType=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const RatesSourceAdapter& adapter = testing_support::AdapterOf(c.source);
        EXPECT_EQ(adapter.DailyAddress(c.given, "2026-05-28"), c.daily);
        ASSERT_EQ(adapter.HistorySeries(), std::vector<std::string>{""});
        EXPECT_EQ(adapter.PieceAddress(c.given, "", "2026-03-01", "2026-03-05"), c.piece);
        EXPECT_TRUE(adapter.RequestHeaders().empty());
    }
}

TEST(SourceAddressesTest, TheJsonSourcesSaveTheirFilesAsJson) {
    struct Case {
        RatesSource source;
        std::string daily;
        // Its longest piece from 2026-03-01.
        std::string pieceTo;
        std::string piece;
        std::string validators;
        int maxPieceDays;
    };
    const Case cases[] = {
        {testing_support::CentralBankOfUzbekistan(), "central-bank-of-uzbekistan-2026-05-28.json",
         "2026-03-01", "central-bank-of-uzbekistan-2026-03-01-2026-03-01.json",
         "central-bank-of-uzbekistan-validators.txt", 1},
        {testing_support::MonetaryAuthorityOfMacao(), "monetary-authority-of-macao-2026-05-28.json",
         "2026-05-29", "monetary-authority-of-macao-2026-03-01-2026-05-29.json",
         "monetary-authority-of-macao-validators.txt", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daily);
        const RatesSourceAdapter& adapter = testing_support::AdapterOf(c.source);
        EXPECT_EQ(testing_support::SavedRatesName("[]", "2026-05-28", c.source), c.daily);
        EXPECT_EQ(testing_support::SavedPieceName("[]", c.source, "", "2026-03-01", c.pieceTo),
                  c.piece);
        EXPECT_EQ(adapter.ValidatorsFileName(), c.validators);
        EXPECT_EQ(adapter.SavedForm(std::string("\x1f\x8b", 2)), ".json.gz");
        EXPECT_TRUE(adapter.TakesSavedForm(".json"));
        EXPECT_TRUE(adapter.TakesSavedForm(".json.gz"));
        EXPECT_FALSE(adapter.TakesSavedForm(".xml"));
        EXPECT_EQ(adapter.MaxPieceDays(), c.maxPieceDays);
    }
}

}  // namespace
}  // namespace rates
