// The service over real HTTP on loopback: exact replies, the library's
// limits, and the requests only a broken or hostile client sends.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>

#include "tests/rates/loopback_server.h"
#include "tests/rates/raw_exchange.h"

namespace rates {
namespace {

using testing_support::LoopbackServer;
using testing_support::RawExchange;
using testing_support::RawReply;
using testing_support::ShippedBook;

constexpr const char* kCnyToUsd =
    "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100";
constexpr const char* kCnyToUsdBody =
    R"({"errNum":0,"errMsg":"success","retData":{"date":"2026-02-20","time":"16:00:00",)"
    R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.144746,)"
    R"("convertedamount":14.47}})";

std::string ErrorBody(int errNum, const std::string& errMsg) {
    return R"({"errNum":)" + std::to_string(errNum) + R"(,"errMsg":")" + errMsg +
           R"(","retData":[]})";
}

// The request the tool's client puts on the wire for `target`.
std::string ToolRequest(const std::string& target) {
    return "GET " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html,application/xhtml+xml,"
           "application/xml;q=0.9,*/*;q=0.8\r\nAccept-Encoding: identity\r\nUser-Agent: "
           "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)\r\n\r\n";
}

class RatesServerTest : public testing::Test {
  protected:
    LoopbackServer server{ShippedBook()};
    httplib::Client client{"127.0.0.1", server.Port()};
};

TEST_F(RatesServerTest, ConvertsWithTheShippedRates) {
    const httplib::Result result = client.Get(kCnyToUsd);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(result->body, kCnyToUsdBody);
}

TEST_F(RatesServerTest, ProtocolErrorsComeWithStatus200) {
    const httplib::Result result =
        client.Get("/microservice/currency?fromCurrency=TWD&toCurrency=USD&amount=100");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(result->body, ErrorBody(4, "暂不支持货币 TWD：没有它的参考汇率"));
}

TEST_F(RatesServerTest, UnknownPathsGet404InJson) {
    for (const char* path : {"/microservice", "/microservice/currency/x", "/index.html"}) {
        const httplib::Result result = client.Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(result->body, ErrorBody(9, "找不到请求的地址")) << path;
    }
    const httplib::Result post = client.Post(kCnyToUsd, "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 404);
}

TEST_F(RatesServerTest, ServesTheUpdatePage) {
    const httplib::Result result = client.Get("/?qq=Quorrel1.01.20150101");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(result->body.find("<p>最新版本：1.01.20150422</p>"), std::string::npos);
    EXPECT_NE(result->body.find("有新版本可用"), std::string::npos);
    const httplib::Result bad = client.Get("/?qq=%3Cscript%3E");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(bad->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(bad->body.find("<script>"), std::string::npos);
}

// The tool sends the amount as typed, so a space stands raw in the request line.
TEST_F(RatesServerTest, ARawSpaceInTheQueryGetsTheJsonErrorOfItsParameter) {
    struct Case {
        const char* query;
        int errNum;
        const char* errMsg;
    };
    for (const Case& c :
         {Case{"fromCurrency=CNY&toCurrency=USD&amount=1 000", 5,
               "金额必须是十进制数字，例如 100 或 12.5"},
          Case{"fromCurrency=CNY&toCurrency=USD&amount=1 0 0", 5,
               "金额必须是十进制数字，例如 100 或 12.5"},
          Case{"fromCurrency=C NY&toCurrency=USD&amount=100", 3, "fromCurrency 不是已知的货币代码"},
          Case{"fromCurrency=CNY&toCurrency=USD&amount=100& x", 8, "请求格式错误"}}) {
        const RawReply reply = RawExchange(
            server.Port(), ToolRequest(std::string("/microservice/currency?") + c.query));
        EXPECT_EQ(reply.status, 200) << c.query;
        EXPECT_EQ(reply.body, ErrorBody(c.errNum, c.errMsg)) << c.query;
    }
}

TEST_F(RatesServerTest, TheLibraryLimitsRefuseOversizedRequests) {
    const RawReply longLine = RawExchange(
        server.Port(), ToolRequest(std::string(kCnyToUsd) + "&t=" + std::string(9000, '1')));
    EXPECT_EQ(longLine.status, 414);
    EXPECT_EQ(longLine.body, ErrorBody(10, "请求过长"));

    const RawReply longHeader =
        RawExchange(server.Port(),
                    "GET / HTTP/1.1\r\nHost: h\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\n");
    EXPECT_EQ(longHeader.status, 400);
    EXPECT_EQ(longHeader.body, ErrorBody(8, "请求格式错误"));

    // Requests carry no body; the library reads one only for methods that
    // have one, and refuses it above the payload limit.
    const RawReply body =
        RawExchange(server.Port(), "POST " + std::string(kCnyToUsd) +
                                       " HTTP/1.1\r\nHost: h\r\nContent-Length: 5000\r\n\r\n" +
                                       std::string(5000, 'b'));
    EXPECT_EQ(body.status, 413);
    EXPECT_EQ(body.body, ErrorBody(10, "请求过长"));
}

TEST_F(RatesServerTest, GarbageGetsAnErrorAndTheServerGoesOn) {
    for (const std::string& junk :
         {std::string("\x00\x01\x02\xff\r\n\r\n", 8), std::string("GET\r\n\r\n"),
          std::string("\r\n"), std::string("GET /index.html HTTP/1.1 x\r\n\r\n")}) {
        const RawReply reply = RawExchange(server.Port(), junk);
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.body, ErrorBody(8, "请求格式错误"));
    }
    const httplib::Result result = client.Get(kCnyToUsd);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, kCnyToUsdBody);
}

TEST_F(RatesServerTest, LogsOneLinePerRequest) {
    ASSERT_TRUE(client.Get(kCnyToUsd));
    ASSERT_TRUE(client.Get("/nowhere"));
    const std::vector<std::string> lines = server.WaitForLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(std::string(" 127.0.0.1 \"GET ") + kCnyToUsd + " HTTP/1.1\" 200 178"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"GET /nowhere HTTP/1.1\" 404 "), std::string::npos) << lines[1];
}

TEST_F(RatesServerTest, AnswersClientsInParallel) {
    std::vector<std::thread> threads;
    std::vector<int> good(16, 0);
    for (size_t i = 0; i < good.size(); ++i) {
        threads.emplace_back([this, &good, i] {
            httplib::Client own("127.0.0.1", server.Port());
            for (int n = 0; n < 25; ++n) {
                const httplib::Result result = own.Get(kCnyToUsd);
                good[i] += result && result->body == kCnyToUsdBody ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const int count : good) {
        EXPECT_EQ(count, 25);
    }
}

TEST(RatesServerLifeTest, AStopBeforeRunEndsRunAtOnce) {
    RatesServer server(ShippedBook(), "1.01.20150422", [](std::string_view) {});
    server.Bind({"127.0.0.1", 0});
    server.Stop();
    server.Run();
}

TEST(RatesServerLifeTest, BindingABusyPortFails) {
    LoopbackServer first(ShippedBook());
    RatesServer second(ShippedBook(), "1.01.20150422", [](std::string_view) {});
    EXPECT_THROW(second.Bind({"127.0.0.1", first.Port()}), std::runtime_error);
}

}  // namespace
}  // namespace rates
