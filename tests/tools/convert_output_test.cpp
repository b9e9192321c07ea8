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
    EXPECT_EQ(result.standardOutput,
              "100人民币 可兑换16.13美元 \n汇率 0.1613\n数据参考时间:2015-04-22\n");
    EXPECT_TRUE(result.standardError.empty());
}

}  // namespace
}  // namespace convert_tool
