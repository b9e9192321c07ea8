#include "tools/rates/answers/conversion_answer.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tools/rates/sources/ecb_csv_reader.h"

namespace rates {
namespace {

RateBook FixtureBook() {
    RateHistory history;
    history.Add(ReadEcbCsv("Date,USD,CNY,IDR,\n2026-02-20,1.1767,8.1294,19872.87,\n"));
    return RateBook(history, "2026-02-20");
}

std::string Success(const std::string& members) {
    return R"({"errNum":0,"errMsg":"success","retData":{"date":"2026-02-20","time":"16:00:00",)" +
           members + "}}";
}

TEST(ConversionAnswerTest, WritesTheMembersInTheOrderTheToolReads) {
    const HttpAnswer answer =
        AnswerConversion("fromCurrency=CNY&toCurrency=USD&amount=100", FixtureBook());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(answer.body, Success(R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD",)"
                                   R"("currency":0.144746,"convertedamount":14.47)"));
}

TEST(ConversionAnswerTest, EchoesTheAmountAndKeepsTinyFiguresVisible) {
    EXPECT_EQ(AnswerConversion("fromCurrency=IDR&toCurrency=USD&amount=007.50&t=20150422090503",
                               FixtureBook())
                  .body,
              Success(R"("fromCurrency":"IDR","amount":7.50,"toCurrency":"USD",)"
                      R"("currency":0.0000592114,"convertedamount":0.0004441)"));
    EXPECT_EQ(AnswerConversion("fromCurrency=USD&toCurrency=USD&amount=.5", FixtureBook()).body,
              Success(R"("fromCurrency":"USD","amount":0.5,"toCurrency":"USD",)"
                      R"("currency":1,"convertedamount":0.5)"));
}

struct ErrorCase {
    const char* query;
    int errNum;
    const char* errMsg;
};

// GoogleTest would otherwise print the case's bytes, padding included.
void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << '"' << c.query << '"';
}

class ConversionErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ConversionErrorTest, AnswersAJsonError) {
    const ErrorCase& c = GetParam();
    const HttpAnswer answer = AnswerConversion(c.query, FixtureBook());
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(answer.body, R"({"errNum":)" + std::to_string(c.errNum) + R"(,"errMsg":")" +
                               c.errMsg + R"(","retData":[]})");
}

INSTANTIATE_TEST_SUITE_P(
    Queries, ConversionErrorTest,
    testing::Values(
        ErrorCase{"", 1, "缺少参数 fromCurrency"},
        ErrorCase{"fromCurrency=CNY&amount=1", 1, "缺少参数 toCurrency"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD", 1, "缺少参数 amount"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&Amount=1", 1, "缺少参数 amount"},
        ErrorCase{"fromCurrency=CNY&fromCurrency=CNY&toCurrency=USD&amount=1", 2,
                  "参数 fromCurrency 只能出现一次"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=1&amount=2", 2,
                  "参数 amount 只能出现一次"},
        ErrorCase{"fromCurrency=XYZ&toCurrency=USD&amount=1", 3, "fromCurrency 不是已知的货币代码"},
        ErrorCase{"fromCurrency=cny&toCurrency=USD&amount=1", 3, "fromCurrency 不是已知的货币代码"},
        ErrorCase{"fromCurrency=CNY&toCurrency=%22%3C&amount=1", 3,
                  "toCurrency 不是已知的货币代码"},
        ErrorCase{"fromCurrency=&toCurrency=USD&amount=1", 3, "fromCurrency 不是已知的货币代码"},
        ErrorCase{"fromCurrency=CNY&toCurrency=TWD&amount=1", 4,
                  "暂不支持货币 TWD：没有它的参考汇率"},
        ErrorCase{"fromCurrency=VND&toCurrency=USD&amount=1", 4,
                  "暂不支持货币 VND：没有它的参考汇率"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=abc", 5,
                  "金额必须是十进制数字，例如 100 或 12.5"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=1e999", 5,
                  "金额必须是十进制数字，例如 100 或 12.5"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=", 5,
                  "金额必须是十进制数字，例如 100 或 12.5"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=1%20000", 5,
                  "金额必须是十进制数字，例如 100 或 12.5"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=-5", 6, "金额不能为负数"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=10000000000000000", 7,
                  "金额超出范围：整数部分最多 15 位"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=%zz", 8, "请求格式错误"},
        ErrorCase{"fromCurrency=CNY&toCurrency=USD&amount=5%", 8, "请求格式错误"}));

TEST(ConversionAnswerTest, DecodesPercentEscapes) {
    EXPECT_EQ(
        AnswerConversion("from%43urrency=CNY&toCurrency=%55SD&amount=%31", FixtureBook()).body,
        Success(R"("fromCurrency":"CNY","amount":1,"toCurrency":"USD",)"
                R"("currency":0.144746,"convertedamount":0.1447)"));
}

}  // namespace
}  // namespace rates
