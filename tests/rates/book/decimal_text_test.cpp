#include "tools/rates/book/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace rates {
namespace {

struct AmountCase {
    const char* text;
    const char* json;  // nullptr when refused
    AmountProblem problem;
};

// GoogleTest would otherwise print the case's bytes, padding included.
void PrintTo(const AmountCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ParseAmountTest : public testing::TestWithParam<AmountCase> {};

TEST_P(ParseAmountTest, ChecksAndNormalises) {
    const AmountCase& c = GetParam();
    const std::variant<Amount, AmountProblem> result = ParseAmount(c.text);
    if (c.json != nullptr) {
        ASSERT_TRUE(std::holds_alternative<Amount>(result)) << c.text;
        EXPECT_EQ(std::get<Amount>(result).jsonText, c.json);
        EXPECT_DOUBLE_EQ(std::get<Amount>(result).value, std::stod(c.json));
    } else {
        ASSERT_TRUE(std::holds_alternative<AmountProblem>(result)) << c.text;
        EXPECT_EQ(std::get<AmountProblem>(result), c.problem) << c.text;
    }
}

constexpr AmountProblem kNone = AmountProblem::NotDecimal;

INSTANTIATE_TEST_SUITE_P(
    Amounts, ParseAmountTest,
    testing::Values(AmountCase{"100", "100", kNone}, AmountCase{"12.5", "12.5", kNone},
                    AmountCase{"100.50", "100.50", kNone}, AmountCase{"007.5", "7.5", kNone},
                    AmountCase{".5", "0.5", kNone}, AmountCase{"5.", "5", kNone},
                    AmountCase{"0", "0", kNone}, AmountCase{"000", "0", kNone},
                    AmountCase{"999999999999999", "999999999999999", kNone},
                    AmountCase{"", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"abc", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"1 000", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"1,000", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"1e999", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"1e5", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"+5", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"1.2.3", nullptr, AmountProblem::NotDecimal},
                    AmountCase{".", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"-", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"5 ", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"inf", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"\xEF\xBC\x91", nullptr, AmountProblem::NotDecimal},
                    AmountCase{"-5", nullptr, AmountProblem::Negative},
                    AmountCase{"-0.5", nullptr, AmountProblem::Negative},
                    AmountCase{"-0", nullptr, AmountProblem::Negative},
                    AmountCase{"1000000000000000", nullptr, AmountProblem::TooLarge},
                    AmountCase{
                        "1.000000000000000000000000000000000000000000000000000000000000000000",
                        nullptr, AmountProblem::TooLarge}));

TEST(ParseRateTest, TakesPositivePlainDecimalsOnly) {
    EXPECT_EQ(ParseRate("1.1767"), 1.1767);
    EXPECT_EQ(ParseRate("143.20"), 143.2);
    EXPECT_EQ(ParseRate("19872.87"), 19872.87);
    for (const char* bad :
         {"", "0", "0.0000", "N/A", "-1.2", ".5", "1e3", "1,5", " 1.2", "1234567890123"}) {
        EXPECT_EQ(ParseRate(bad), std::nullopt) << bad;
    }
}

TEST(FormatRateTest, SixSignificantDigitsAndNoExponent) {
    EXPECT_EQ(FormatRate(1.1767 / 8.1294), "0.144746");
    EXPECT_EQ(FormatRate(182.63), "182.63");
    EXPECT_EQ(FormatRate(19872.87), "19872.87");
    EXPECT_EQ(FormatRate(1.0), "1");
    EXPECT_EQ(FormatRate(0.5), "0.5");
    EXPECT_EQ(FormatRate(0.8728 / 19872.87), "0.0000439192");
    EXPECT_EQ(FormatRate(0.0000099999995), "0.00001");
    EXPECT_EQ(FormatRate(1e-12), "0.000000000001");
}

TEST(FormatConvertedAmountTest, CentsFromOneUpSignificantDigitsBelow) {
    EXPECT_EQ(FormatConvertedAmount(100 * 1.1767 / 8.1294), "14.47");
    EXPECT_EQ(FormatConvertedAmount(100.0), "100");
    EXPECT_EQ(FormatConvertedAmount(16.1), "16.1");
    EXPECT_EQ(FormatConvertedAmount(0.5), "0.5");
    EXPECT_EQ(FormatConvertedAmount(0.8728 / 19872.87), "0.00004392");
    EXPECT_EQ(FormatConvertedAmount(0.99999), "1");
    EXPECT_EQ(FormatConvertedAmount(0.0), "0");
    EXPECT_EQ(FormatConvertedAmount(1e-9), "0.000000001");
}

// Over the whole range the service can meet, neither figure is written with
// an exponent or shows a non-zero value as zero, and both read back close.
TEST(FormatTest, PlainAndFaithfulAcrossMagnitudes) {
    for (int exponent = -12; exponent <= 18; ++exponent) {
        for (const double mantissa : {1.0, 1.23456789, 4.99999999, 9.87654321}) {
            const double value = mantissa * std::pow(10.0, exponent);
            const std::string rate = FormatRate(value);
            const std::string amount = FormatConvertedAmount(value);
            for (const std::string& text : {rate, amount}) {
                EXPECT_EQ(text.find_first_not_of("0123456789."), std::string::npos) << text;
                EXPECT_NE(std::stod(text), 0.0) << value;
            }
            EXPECT_NEAR(std::stod(rate), value, value * 5e-6) << value;
            EXPECT_NEAR(std::stod(amount), value, std::max(value * 5e-4, 0.005)) << value;
        }
    }
}

}  // namespace
}  // namespace rates
