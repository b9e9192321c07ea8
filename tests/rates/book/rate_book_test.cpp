#include "tools/rates/book/rate_book.h"

#include <gtest/gtest.h>

#include "tools/rates/sources/ecb_csv_reader.h"

namespace rates {
namespace {

RateHistory FixtureHistory() {
    RateHistory history;
    history.Add(
        ReadEcbCsv("Date,USD,CNY,HKD,CYP,RUB,\n"
                   "2026-02-20,1.25,8,10,N/A,N/A,\n"
                   "2022-03-01,1.1,7,8.5,N/A,117.2,\n"
                   "2007-12-31,1.4,10.7,11.4,0.5853,35.9,\n"));
    return history;
}

TEST(RateBookTest, CrossRatesGoThroughTheEuro) {
    const RateBook book(FixtureHistory(), "2026-02-20");
    EXPECT_DOUBLE_EQ(book.CrossRate("CNY", "USD"), 1.25 / 8);
    EXPECT_DOUBLE_EQ(book.CrossRate("USD", "CNY"), 8 / 1.25);
    EXPECT_DOUBLE_EQ(book.CrossRate("EUR", "HKD"), 10);
    EXPECT_DOUBLE_EQ(book.CrossRate("HKD", "EUR"), 0.1);
    EXPECT_EQ(book.CrossRate("CNY", "CNY"), 1.0);
    EXPECT_THROW(book.CrossRate("CNY", "TWD"), std::out_of_range);
}

TEST(RateBookTest, DerivesThePeggedCurrencies) {
    const RateBook book(FixtureHistory(), "2026-02-20");
    EXPECT_DOUBLE_EQ(book.CrossRate("USD", "AED"), 3.6725);
    EXPECT_DOUBLE_EQ(book.CrossRate("HKD", "MOP"), 1.03);
    EXPECT_DOUBLE_EQ(book.CrossRate("EUR", "AED"), 1.25 * 3.6725);
    EXPECT_DOUBLE_EQ(book.CrossRate("MOP", "AED"), 1.25 * 3.6725 / (10 * 1.03));
}

TEST(RateBookTest, APublishedRateWinsOverAPegAndAPegNeedsItsAnchor) {
    RateHistory history;
    history.Add(ReadEcbCsv("Date,USD,AED,\n2026-02-20,1.25,4.5,\n"));
    const RateBook book(history, "2026-02-20");
    EXPECT_DOUBLE_EQ(book.CrossRate("EUR", "AED"), 4.5);
    EXPECT_EQ(book.Standing("MOP"), CodeStanding::Unsupported);
}

TEST(RateBookTest, TellsUnsupportedFromUnknown) {
    const RateBook book(FixtureHistory(), "2026-02-20");
    struct Case {
        const char* code;
        CodeStanding standing;
    };
    for (const Case& c :
         {Case{"EUR", CodeStanding::Available}, Case{"CNY", CodeStanding::Available},
          Case{"AED", CodeStanding::Available}, Case{"TWD", CodeStanding::Unsupported},
          Case{"VND", CodeStanding::Unsupported}, Case{"RUB", CodeStanding::Unsupported},
          Case{"CYP", CodeStanding::Unsupported}, Case{"XYZ", CodeStanding::Unknown},
          Case{"cny", CodeStanding::Unknown}}) {
        EXPECT_EQ(book.Standing(c.code), c.standing) << c.code;
    }
    EXPECT_EQ(RateBook(FixtureHistory(), "2022-03-01").Standing("RUB"), CodeStanding::Available);
}

TEST(RateBookTest, ServesTheNewestDateUnlessAskedForAnother) {
    const RateHistory history = FixtureHistory();
    EXPECT_EQ(MakeRateBook(history, std::nullopt).Date(), "2026-02-20");
    EXPECT_EQ(MakeRateBook(history, "2007-12-31").Date(), "2007-12-31");
    EXPECT_THROW(MakeRateBook(history, "2026-02-21"), std::invalid_argument);
    EXPECT_THROW(MakeRateBook(RateHistory{}, std::nullopt), std::invalid_argument);
}

}  // namespace
}  // namespace rates
