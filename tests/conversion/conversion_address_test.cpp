/*
 * Checks how the service address is built from what the user typed. The currency code is the part
 * of each entry after its blank. The amount goes into the query exactly as typed, and a given date
 * comes last. The probe address carries a fixed query and a timestamp. An entry with no code part
 * throws std::out_of_range instead of giving an address.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "conversion/conversion_query.h"
#include "conversion/service_exchange.h"

namespace conversion {
namespace {

constexpr std::u16string_view kHost = u"rates.example:8631";

// Only the codes are taken out of the entries; the amount is neither checked nor escaped here, so
// blanks, letters, an empty text and '#' all pass through unchanged.
TEST(ConversionAddress, CarriesTheCodesAndTheAmountExactlyAsTyped) {
    struct Case {
        std::u16string_view from, to, amount, query;
    };
    const Case cases[] = {
        {u"人民币 CNY", u"美元 USD", u"100", u"?fromCurrency=CNY&toCurrency=USD&amount=100"},
        {u"人民币 CNY", u"美元 USD", u"1 000", u"?fromCurrency=CNY&toCurrency=USD&amount=1 000"},
        {u"人民币 CNY", u"美元 USD", u"abc", u"?fromCurrency=CNY&toCurrency=USD&amount=abc"},
        {u"人民币 CNY", u"美元 USD", u"", u"?fromCurrency=CNY&toCurrency=USD&amount="},
        {u"欧元 EUR", u"欧元 EUR", u"2.5", u"?fromCurrency=EUR&toCurrency=EUR&amount=2.5"},
        {u"日元 JPY", u"韩元 KRW", u"一百#x", u"?fromCurrency=JPY&toCurrency=KRW&amount=一百#x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConversionAddress(c.from, c.to, c.amount, kHost),
                  std::u16string(u"http://rates.example:8631/microservice/currency") +
                      std::u16string(c.query));
    }
}

TEST(ConversionAddress, PutsAGivenDateLast) {
    EXPECT_EQ(ConversionAddress(u"人民币 CNY", u"美元 USD", u"100", kHost, u"2015-04-25"),
              u"http://rates.example:8631/microservice/currency"
              u"?fromCurrency=CNY&toCurrency=USD&amount=100&date=2015-04-25");
}

TEST(ConversionAddress, AnEntryWithoutCodePieceIsAFailure) {
    // No blank in the entry, and an empty entry, both leave no code to take.
    EXPECT_THROW(ConversionAddress(u"CNY", u"美元 USD", u"1", kHost), std::out_of_range);
    EXPECT_THROW(ConversionAddress(u"人民币 CNY", u"", u"1", kHost), std::out_of_range);
}

TEST(ProbeAddress, IsTimestampedWithFourteenZeroPaddedDigits) {
    EXPECT_EQ(ProbeAddress(kHost, {2015, 4, 22, 9, 5, 3}),
              u"http://rates.example:8631/microservice/currency"
              u"?fromCurrency=CNY&toCurrency=USD&amount=2&t=20150422090503");
    // The year is padded to four digits, so 987 gives 0987; month, day, hour, minute and second
    // follow with two digits each.
    EXPECT_EQ(FormatProbeTimestamp({987, 12, 31, 23, 59, 0}), u"09871231235900");
}

TEST(ProbeAddress, CurrentLocalTimeIsAPlausibleCalendarTime) {
    const LocalDateTime now = CurrentLocalDateTime();
    EXPECT_GE(now.year, 2000);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.hour >= 0 && now.hour <= 23);
    EXPECT_EQ(FormatProbeTimestamp(now).size(), 14u);
}

}  // namespace
}  // namespace conversion
