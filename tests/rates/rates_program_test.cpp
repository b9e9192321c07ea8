// The built vantelle-rates program: start-up with the history beside it,
// its access log, a clean end when asked to stop, its failures, and
// vantelle-convert against it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/rates/child_process.h"
#include "tests/rates/test_connection.h"

namespace rates {
namespace {

using std::chrono::milliseconds;
using testing_support::ChildProcess;
using testing_support::HttpReply;
using testing_support::StopRequest;
using testing_support::TestConnection;

const std::string kProgram = VANTELLE_RATES_PROGRAM;
const std::string kFixture = std::string(VANTELLE_RATES_FIXTURES) + "/eurofxref-2026-02-20.xml";
constexpr const char* kCnyToUsd =
    "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100";
constexpr milliseconds kPatience{20'000};

// Reads the port that the program announces for --listen 127.0.0.1:0.
int ListeningPort(ChildProcess& child) {
    const std::string announced = "listening on http://127.0.0.1:";
    const std::optional<std::string> line = child.WaitForErrorLine(announced, kPatience);
    if (!line) {
        ADD_FAILURE() << "no listening line in: " << child.ErrorText();
        return 0;
    }
    return std::stoi(line->substr(line->find(announced) + announced.size()));
}

class StopRequestTest : public testing::TestWithParam<StopRequest> {};

std::string RequestName(const testing::TestParamInfo<StopRequest>& info) {
    return testing::PrintToString(info.param);
}

TEST_P(StopRequestTest, ServesLogsAndEndsCleanly) {
    ChildProcess child(kProgram, {"--listen", "127.0.0.1:0", "--rates", kFixture});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    const HttpReply reply = testing_support::Get(port, kCnyToUsd);
    EXPECT_NE(reply.body.find(R"("currency":0.144746,"convertedamount":14.47)"), std::string::npos);
    EXPECT_TRUE(child.WaitForErrorLine(std::string("\"GET ") + kCnyToUsd + " HTTP/1.1\" 200 178",
                                       kPatience));
    ASSERT_TRUE(child.AskToStop(GetParam()));
    EXPECT_EQ(child.Wait(kPatience), 0) << child.ErrorText();
    EXPECT_NE(child.ErrorText().find("vantelle-rates: stopped"), std::string::npos);
}

// Under Wine (8.0) only Ctrl+C reaches a console program from another
// process: GenerateConsoleCtrlEvent refuses Ctrl+Break, and a console
// without a window cannot be closed.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Requests, StopRequestTest, testing::Values(StopRequest::Interrupt),
                         RequestName);
#else
INSTANTIATE_TEST_SUITE_P(Requests, StopRequestTest,
                         testing::Values(StopRequest::Interrupt, StopRequest::Terminate),
                         RequestName);
#endif

// The default: the history shipped beside the program, every ECB day of it.
TEST(RatesProgramTest, ServesTheDateAskedForFromTheShippedHistory) {
    struct Case {
        const char* date;
        const char* body;
    };
    for (
        const Case& c : {
            Case{
                "2015-04-22",
                R"({"errNum":0,"errMsg":"success","retData":{"date":"2015-04-22","time":"16:00:00",)"
                R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.161444,)"
                R"("convertedamount":16.14}})"},
            Case{"1999-01-04",
                 R"({"errNum":4,"errMsg":"暂不支持货币 CNY：没有它的参考汇率","retData":[]})"},
        }) {
        ChildProcess child(kProgram, {"--listen=127.0.0.1:0", "--date", c.date});
        const int port = ListeningPort(child);
        ASSERT_GT(port, 0);
        EXPECT_EQ(testing_support::Get(port, kCnyToUsd).body, c.body);
        EXPECT_EQ(testing_support::Get(port, "/healthz").body, "ok " + std::string(c.date) + "\n");
    }
}

// Beside 200 clients that sent half a request and wait, the program answers
// at once.
TEST(RatesProgramTest, ServesBesideHalfSentHeads) {
    ChildProcess child(kProgram, {"--listen", "127.0.0.1:0", "--rates", kFixture});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<TestConnection>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<TestConnection>(port));
        ASSERT_TRUE(idle.back()->Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    TestConnection normal(port);
    ASSERT_TRUE(normal.Send(testing_support::ToolRequest(kCnyToUsd)));
    const std::optional<HttpReply> reply = normal.ReadReply(milliseconds(5000));
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->body.find("\"convertedamount\":14.47"), std::string::npos);
}

TEST(RatesProgramTest, ChecksTheShippedRates) {
    ChildProcess child(kProgram, {"--check"});
    EXPECT_EQ(child.Wait(kPatience), 0);
    EXPECT_NE(child.ErrorText().find("vantelle-rates: rates of 20"), std::string::npos)
        << child.ErrorText();
}

TEST(RatesProgramTest, FailsClearly) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* message;
    };
    for (const Case& c : {
             Case{{"--listen", "nowhere"}, 2, "--listen wants HOST:PORT"},
             Case{{"--bogus"}, 2, "unknown argument '--bogus'"},
             Case{{"--rates", "/nonexistent.xml"}, 1, "/nonexistent.xml: cannot be opened"},
             Case{{"--date", "2015-04-25"}, 1, "no rates for 2015-04-25"},
             Case{{"--threads", "100"}, 2, "--threads wants a number from 1 to 64"},
             Case{{"--listen", "192.0.2.1:1", "--rates", kFixture},
                  1,
                  "cannot listen on 192.0.2.1:1"},
         }) {
        ChildProcess child(kProgram, c.arguments);
        EXPECT_EQ(child.Wait(kPatience), c.exitStatus) << c.arguments[0];
        EXPECT_NE(child.ErrorText().find(c.message), std::string::npos) << child.ErrorText();
    }
}

#ifdef VANTELLE_CONVERT_PROGRAM
TEST(RatesProgramTest, TheCommandLineConverterConvertsThroughIt) {
    ChildProcess server(kProgram, {"--listen", "127.0.0.1:0", "--rates", kFixture});
    const int port = ListeningPort(server);
    ASSERT_GT(port, 0);
    ChildProcess convert(VANTELLE_CONVERT_PROGRAM,
                         {"--host", "127.0.0.1:" + std::to_string(port), "CNY", "USD", "100"});
    EXPECT_EQ(convert.Wait(kPatience), 0) << convert.ErrorText();
    EXPECT_EQ(convert.StandardOutput(),
              "100人民币 可兑换14.47美元 \n汇率 0.144746\n数据参考时间:2026-02-20\n");
    ChildProcess refused(VANTELLE_CONVERT_PROGRAM,
                         {"--host", "127.0.0.1:" + std::to_string(port), "TWD", "USD", "100"});
    EXPECT_EQ(refused.Wait(kPatience), 1);
}
#endif

}  // namespace
}  // namespace rates
