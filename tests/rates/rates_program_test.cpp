// The built vantelle-rates program: start-up, its access log, a clean end
// on SIGINT and SIGTERM, its failures, and vantelle-convert against it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <string>

#include "tests/rates/child_process.h"

namespace rates {
namespace {

using std::chrono::milliseconds;
using testing_support::ChildProcess;

const std::string kProgram = VANTELLE_RATES_PROGRAM;
const std::string kHistory = std::string(VANTELLE_SHARED_DATA_DIR) + "/eurofxref-hist.csv";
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

class StopSignalTest : public testing::TestWithParam<int> {};

TEST_P(StopSignalTest, ServesLogsAndEndsCleanly) {
    ChildProcess child(kProgram,
                       {"--listen", "127.0.0.1:0", "--rates", VANTELLE_RATES_SHIPPED_FILE});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    const httplib::Result result =
        client.Get("/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100");
    ASSERT_TRUE(result);
    EXPECT_NE(result->body.find(R"("currency":0.144746,"convertedamount":14.47)"),
              std::string::npos);
    EXPECT_TRUE(child.WaitForErrorLine(
        "\"GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100 HTTP/1.1\" 200 "
        "178",
        kPatience));
    child.Signal(GetParam());
    EXPECT_EQ(child.Wait(kPatience), 0) << child.ErrorText();
    EXPECT_NE(child.ErrorText().find("vantelle-rates: stopped"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, testing::Values(SIGINT, SIGTERM));

TEST(RatesProgramTest, ServesTheDateAskedFor) {
    ChildProcess child(kProgram,
                       {"--listen=127.0.0.1:0", "--rates", kHistory, "--date", "2015-04-22"});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    const httplib::Result result =
        client.Get("/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body,
              R"({"errNum":0,"errMsg":"success","retData":{"date":"2015-04-22","time":"16:00:00",)"
              R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.161444,)"
              R"("convertedamount":16.14}})");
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
             Case{{"--rates", kHistory, "--date", "2015-04-25"}, 1, "no rates for 2015-04-25"},
             Case{{"--listen", "192.0.2.1:1", "--rates", kHistory},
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
    ChildProcess server(kProgram,
                        {"--listen", "127.0.0.1:0", "--rates", VANTELLE_RATES_SHIPPED_FILE});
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
