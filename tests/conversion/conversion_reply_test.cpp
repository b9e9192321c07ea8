#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "conversion/conversion_query.h"

namespace conversion {
namespace {

constexpr std::u16string_view kExample1 =
    u"{\"retData\":{\"date\":\"2015-04-22\",\"time\":\"07:00:00\",\"fromCurrency\":\"CNY\","
    u"\"amount\":100,\"toCurrency\":\"USD\",\"currency\":0.1613,\"convertedamount\":16.13}}";

std::optional<ConversionOutcome> Read(std::u16string_view body,
                                      std::u16string_view from = u"人民币 CNY",
                                      std::u16string_view to = u"美元 USD") {
    return ReadConversionReply(body, from, to);
}

TEST(ConversionReply, WorkedExampleWithAnObject) {
    const auto outcome = Read(kExample1);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ResultText, u"100人民币 可兑换16.13美元 \r\n汇率 0.1613");
    EXPECT_EQ(outcome->DateText, u"数据参考时间:2015-04-22");
}

TEST(ConversionReply, WorkedExampleWithAnArray) {
    const auto outcome = Read(
        u"{\"retData\":[\"2015-04-21\",\"10:30\",\"EUR\",\"2.5\",\"JPY\",\"128.91\",\"322.275\"]}",
        u"欧元 EUR", u"日元 JPY");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ResultText, u"2.5欧元 可兑换322.275日元 \r\n汇率128.91");
    EXPECT_EQ(outcome->DateText, u"2015-04-21");
}

// Each row: a reply body and what the two texts become ("" = nothing at all).
struct ReplyCase {
    std::u16string_view body;
    std::u16string_view result;
    std::u16string_view date;
};

class ConversionReplyCases : public testing::TestWithParam<ReplyCase> {};

TEST_P(ConversionReplyCases, ReadTheEntriesByPosition) {
    const auto outcome = Read(GetParam().body);
    if (GetParam().result.empty()) {
        EXPECT_FALSE(outcome);
        return;
    }
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ResultText, GetParam().result);
    EXPECT_EQ(outcome->DateText, GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionReplyCases,
    testing::Values(
        // Trimming takes control characters and spaces from both ends only.
        ReplyCase{u" \r\n\t\x01{\"retData\":[0,1,2,3,4,5,6]}\x1f \n",
                  u"3人民币 可兑换6美元 \r\n汇率5", u"0"},
        ReplyCase{u"{\"retData\":[0,1,2,3,4,5,6]}\u00a0", u"", u""},
        ReplyCase{u"{\"retData\":[0,1,2,3,4,5,6]}x", u"", u""},
        ReplyCase{u"\u3000{\"retData\":[0,1,2,3,4,5,6]}", u"", u""},
        // Not one JSON value, not an object, no or a wrongly typed retData.
        ReplyCase{u"", u"", u""}, ReplyCase{u"   ", u"", u""},
        ReplyCase{u"<html></html>", u"", u""},
        ReplyCase{u"[{\"retData\":[0,1,2,3,4,5,6]}]", u"", u""},
        ReplyCase{u"{\"RetData\":[0,1,2,3,4,5,6]}", u"", u""},
        ReplyCase{u"{\"retdata\":[0,1,2,3,4,5,6]}", u"", u""},
        ReplyCase{u"{\"x\":{\"retData\":[0,1,2,3,4,5,6]}}", u"", u""},
        ReplyCase{u"{\"retData\":\"0123456\"}", u"", u""},
        ReplyCase{u"{\"retData\":null}", u"", u""},
        // Empty, six and seven entries.
        ReplyCase{u"{\"retData\":{}}", u"", u""}, ReplyCase{u"{\"retData\":[]}", u"", u""},
        ReplyCase{u"{\"retData\":[0,1,2,3,4,5]}", u"", u""},
        ReplyCase{u"{\"retData\":[0,1,2,3,4,5,6,7,\"x\"]}", u"3人民币 可兑换6美元 \r\n汇率5", u"0"},
        // The first of two retData members wins.
        ReplyCase{u"{\"retData\":[0,1,2,3,4,5,6],\"retData\":[]}", u"3人民币 可兑换6美元 \r\n汇率5",
                  u"0"},
        // By position, not by name; only exact lower-case names are removed.
        ReplyCase{u"{\"retData\":{\"d\":0,\"b\":1,\"c\":2,\"amt\":100,\"e\":4,\"currency\":5,"
                  u"\"convertedamount\":6}}",
                  u"amt100人民币 可兑换6美元 \r\n汇率 5", u"d0"},
        ReplyCase{u"{\"retData\":{\"date\":0,\"b\":1,\"c\":2,\"Amount\":100,\"e\":4,\"Currency\":5,"
                  u"\"ConvertedAmount\":6}}",
                  u"Amount100人民币 可兑换ConvertedAmount6美元 \r\n汇率Currency5",
                  u"数据参考时间:0"},
        // Numbers keep their text; an escaped quote comes back as a backslash.
        ReplyCase{u"{\"retData\":[0,1,2,1.6e1,4,5,16.130]}",
                  u"1.6e1人民币 可兑换16.130美元 \r\n汇率5", u"0"},
        ReplyCase{u"{\"retData\":[0,1,2,\"5\\\"3\",4,5,6]}", u"5\\3人民币 可兑换6美元 \r\n汇率5",
                  u"0"},
        // Colons go from every used value, but the date caption keeps its own.
        ReplyCase{u"{\"retData\":{\"date\":\"07:00\",\"b\":1,\"c\":2,\"amount\":\"1:2\",\"e\":4,"
                  u"\"currency\":\"a:b\",\"convertedamount\":{\"x\":[true,null]}}}",
                  u"12人民币 可兑换{x[true,null]}美元 \r\n汇率 ab", u"数据参考时间:0700"},
        // An array entry 0 holding "date" gets the caption too.
        ReplyCase{u"{\"retData\":[\"update\",1,2,3,4,5,6]}", u"3人民币 可兑换6美元 \r\n汇率5",
                  u"up数据参考时间:"}));

TEST(ConversionReply, AnEntryWithoutNamePieceIsAFailure) {
    EXPECT_THROW(Read(kExample1, u"", u"美元 USD"), std::out_of_range);
}

TEST(ConversionReply, ResultNeverHoldsAQuoteOrColon) {
    const auto outcome =
        Read(u"{\"retData\":[\":\",\"\",\"\",\"a\\\"b:c\",4,\"::\\\"\",[\":\",\"\\\"\"]]}");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->ResultText.find_first_of(u"\":"), std::u16string::npos);
    EXPECT_EQ(outcome->DateText, u"");
}

}  // namespace
}  // namespace conversion
