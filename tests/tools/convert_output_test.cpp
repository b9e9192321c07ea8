/*
 * Runs the convert command against a loopback peer that sends one canned HTTP reply, and compares
 * the exact UTF-8 bytes the command writes.
 */
#include <gtest/gtest.h>

#include "tests/support/loopback_peer.h"
#include "tools/convert/convert_command.h"

namespace convert_tool {
namespace {

TEST(RunConvertCommand, PrintsTheResultLinesAndTheDateInUtf8) {
    const std::string body =
        R"({"retData":{"date":"2015-04-22","time":"07:00:00","fromCurrency":"CNY","amount":100,)"
        R"("toCurrency":"USD","currency":0.1613,"convertedamount":16.13}})";
    testing_support::LoopbackPeer peer(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    const CommandResult result =
        RunConvertCommand({u"--host", peer.Host(), u"CNY", u"美元 USD", u"100"});
    EXPECT_EQ(result.exitStatus, kExitConverted);
    // The expected lines carry the amount, the converted amount, the rate and the date from the
    // body, but not its time, and they name both currencies from their catalogue entries.
    EXPECT_EQ(result.standardOutput,
              "100人民币 可兑换16.13美元 \n汇率 0.1613\n数据参考时间:2015-04-22\n");
    EXPECT_TRUE(result.standardError.empty());
}

TEST(RunConvertCommand, PrintsTheServicesErrorAsItsReason) {
    // The rates service's answer to a currency it cannot convert; a line end
    // in the message would split the one line of the reason.
    const std::string body = R"({"errNum":4,"errMsg":"不支持的货币\r\nTWD","retData":[]})";
    testing_support::LoopbackPeer peer(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body);
    const CommandResult result = RunConvertCommand({u"--host", peer.Host(), u"TWD", u"USD", u"1"});
    EXPECT_EQ(result.exitStatus, kExitNoConversion);
    EXPECT_TRUE(result.standardOutput.empty());
    EXPECT_EQ(result.standardError,
              "vantelle-convert: the service reported error 4: 不支持的货币\\u000D\\u000ATWD\n");
}

}  // namespace
}  // namespace convert_tool
