// The service over real HTTP on loopback: exact replies, the bounds of each
// request, keep-alive, the log, and the server's life.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/test_connection.h"
#include "tools/rates/answers/routes.h"
#include "tools/rates/server/entity_tag.h"
#include "tools/rates/server/reply_head.h"
#include "tools/rates/server/server_limits.h"

namespace rates {
namespace {

using std::chrono::milliseconds;
using testing_support::Get;
using testing_support::HttpReply;
using testing_support::LoopbackServer;
using testing_support::RawExchange;
using testing_support::ShippedBook;
using testing_support::TestConnection;
using testing_support::ToolRequest;

constexpr const char* kCnyToUsd =
    "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100";
constexpr const char* kCnyToUsdBody =
    R"({"errNum":0,"errMsg":"success","retData":{"date":"2026-02-20","time":"16:00:00",)"
    R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.144746,)"
    R"("convertedamount":14.47}})";
constexpr const char* kJson = "application/json; charset=utf-8";

std::string ErrorBody(int errNum, const std::string& errMsg) {
    return R"({"errNum":)" + std::to_string(errNum) + R"(,"errMsg":")" + errMsg +
           R"(","retData":[]})";
}

std::string Request(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

class RatesServerTest : public testing::Test {
  protected:
    LoopbackServer server{ShippedBook()};
};

// The caching fields that follow the fields of old: the Date of the reply,
// which caching_replies_test.cpp checks, and the tag of the body.
std::string CachingFields(const HttpReply& reply, std::string_view cacheControl,
                          std::string_view body) {
    return "Cache-Control: " + std::string(cacheControl) + "\r\nDate: " + reply.Header("Date") +
           "\r\nETag: " + std::string(EntityTagOf(body).View()) + "\r\n";
}

// The bytes the tool's client reads, head and body.
TEST_F(RatesServerTest, ConvertsWithTheShippedRates) {
    const HttpReply kept = RawExchange(server.Port(), ToolRequest(kCnyToUsd));
    EXPECT_EQ(kept.head, "HTTP/1.1 200 OK\r\nContent-Length: 178\r\nContent-Type: " +
                             std::string(kJson) + "\r\nKeep-Alive: timeout=5, max=100\r\n" +
                             CachingFields(kept, kCurrentCaching, kCnyToUsdBody));
    EXPECT_EQ(kept.body, kCnyToUsdBody);
    const HttpReply closed = Get(server.Port(), kCnyToUsd);
    EXPECT_EQ(closed.head,
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 178\r\n"
              "Content-Type: " +
                  std::string(kJson) + "\r\n" +
                  CachingFields(closed, kCurrentCaching, kCnyToUsdBody));
    EXPECT_EQ(closed.body, kCnyToUsdBody);
}

TEST_F(RatesServerTest, ProtocolErrorsComeWithStatus200) {
    const HttpReply reply =
        Get(server.Port(), "/microservice/currency?fromCurrency=TWD&toCurrency=USD&amount=100");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("Content-Type"), kJson);
    EXPECT_EQ(reply.body, ErrorBody(4, "暂不支持货币 TWD：没有它的参考汇率"));
}

TEST_F(RatesServerTest, UnknownPathsAndMethodsGet404InJson) {
    for (const char* request :
         {"GET /microservice HTTP/1.1\r\n\r\n", "GET /microservice/currency/x HTTP/1.1\r\n\r\n",
          "GET /index.html HTTP/1.1\r\n\r\n", "GET /healthz/ HTTP/1.1\r\n\r\n",
          "POST /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100 HTTP/1.1\r\n\r\n",
          "DELETE / HTTP/1.1\r\n\r\n", "OPTIONS * HTTP/1.1\r\n\r\n"}) {
        const HttpReply reply = RawExchange(server.Port(), request);
        EXPECT_EQ(reply.status, 404) << request;
        EXPECT_EQ(reply.Header("Content-Type"), kJson) << request;
        EXPECT_EQ(reply.body, ErrorBody(9, "找不到请求的地址")) << request;
    }
}

TEST_F(RatesServerTest, ServesTheUpdatePage) {
    const HttpReply reply = Get(server.Port(), "/?qq=Quorrel1.01.20150101");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(reply.body.find("<p>最新版本：1.01.20150422</p>"), std::string::npos);
    EXPECT_NE(reply.body.find("有新版本可用"), std::string::npos);
    const HttpReply bad = Get(server.Port(), "/?qq=%3Cscript%3E");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(bad.body.find("<script>"), std::string::npos);
}

TEST_F(RatesServerTest, AnswersTheHealthCheckWithTheDateServed) {
    const HttpReply reply = Get(server.Port(), "/healthz");
    EXPECT_EQ(reply.head,
              "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 14\r\n"
              "Content-Type: text/plain; charset=utf-8\r\n" +
                  CachingFields(reply, kNoStore, reply.body));
    // Then each source's newest day; this server has one day's book alone,
    // of no source.
    EXPECT_EQ(reply.body, "ok 2026-02-20\n");
}

// HEAD gets GET's head, Content-Length included, and no body.
TEST_F(RatesServerTest, HeadGetsTheHeadOfGet) {
    TestConnection connection(server.Port());
    ASSERT_TRUE(connection.Send("HEAD /healthz HTTP/1.1\r\n\r\nGET /healthz HTTP/1.1\r\n\r\n"));
    const std::optional<HttpReply> head = connection.ReadReply(milliseconds(5000), true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Header("Content-Length"), "14");
    EXPECT_EQ(head->body, "");
    const std::optional<HttpReply> get = connection.ReadReply();
    ASSERT_TRUE(get);
    EXPECT_TRUE(get->body.starts_with("ok 2026-02-20\n")) << get->body;
    const std::vector<std::string> lines = server.WaitForLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"HEAD /healthz HTTP/1.1\" 200 0"), std::string::npos) << lines[0];
}

// The tool sends the amount as typed, so a space stands raw in the request
// line; the line is read whole, with its version, like any other.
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
        const HttpReply reply = RawExchange(
            server.Port(), ToolRequest(std::string("/microservice/currency?") + c.query));
        EXPECT_EQ(reply.status, 200) << c.query;
        EXPECT_EQ(reply.Header("Keep-Alive"), "timeout=5, max=100") << c.query;
        EXPECT_EQ(reply.body, ErrorBody(c.errNum, c.errMsg)) << c.query;
    }
    const HttpReply elsewhere = RawExchange(server.Port(), Request("/?qq=Quorrel 1.01"));
    EXPECT_EQ(elsewhere.status, 400);
    EXPECT_EQ(elsewhere.body, ErrorBody(8, "请求格式错误"));
    const std::vector<std::string> lines = server.WaitForLogLines(5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find(" 127.0.0.1 \"GET /microservice/currency?fromCurrency=CNY&"
                            "toCurrency=USD&amount=1\\x20000 HTTP/1.1\" 200 89"),
              std::string::npos)
        << lines[0];
}

struct BoundCase {
    const char* name;
    std::string request;
    int status;
};

void PrintTo(const BoundCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestBoundTest : public testing::TestWithParam<BoundCase> {
  protected:
    LoopbackServer server{ShippedBook()};
};

// Each bound taken to the byte: the last request that keeps to it is
// answered, the first beyond it refused, with a JSON error, and closed.
TEST_P(RequestBoundTest, AnswersUpToTheBoundAndRefusesBeyond) {
    const BoundCase& c = GetParam();
    TestConnection connection(server.Port());
    connection.Send(c.request);
    const std::optional<HttpReply> reply = connection.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    if (c.status == 200) {
        EXPECT_TRUE(reply->body.starts_with("ok 2026-02-20\n")) << reply->body;
        return;
    }
    const std::string expected = c.status == 400   ? ErrorBody(8, "请求格式错误")
                                 : c.status == 408 ? ErrorBody(12, "请求发送超时")
                                                   : ErrorBody(10, "请求过长");
    EXPECT_EQ(reply->body, expected);
    EXPECT_EQ(reply->Header("Connection"), "close");
    EXPECT_TRUE(connection.WaitForClose(milliseconds(5000)));
}

// "GET /healthz?" and a query of `bytes` letters makes a request line of
// exactly `lineBytes`.
std::string LineOf(size_t lineBytes) {
    const std::string start = "GET /healthz?";
    const std::string end = " HTTP/1.1";
    return start + std::string(lineBytes - start.size() - end.size(), 'a') + end;
}

// A head of exactly `headBytes`: the line, a Host line, one filler line.
std::string HeadOf(size_t headBytes) {
    const std::string start = "GET /healthz HTTP/1.1\r\nHost: h\r\nX-Fill: ";
    return start + std::string(headBytes - start.size() - 4, 'f') + "\r\n\r\n";
}

std::string HeaderLines(size_t count) {
    std::string head = "GET /healthz HTTP/1.1\r\n";
    for (size_t i = 0; i < count; ++i) {
        head += "X-" + std::to_string(i) + ": v\r\n";
    }
    return head + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RequestBoundTest,
    testing::Values(
        BoundCase{"line at the bound", LineOf(kMaxRequestLineBytes) + "\r\n\r\n", 200},
        BoundCase{"line one over", LineOf(kMaxRequestLineBytes + 1) + "\r\n\r\n", 414},
        BoundCase{"line one over, cut", LineOf(kMaxRequestLineBytes + 1), 414},
        BoundCase{"line endless", "GET /" + std::string(20000, 'a'), 414},
        BoundCase{"head at the bound", HeadOf(kMaxHeadBytes), 200},
        BoundCase{"head one over", HeadOf(kMaxHeadBytes + 1), 431},
        BoundCase{"header lines at the bound", HeaderLines(kMaxHeaderLines), 200},
        BoundCase{"header lines one over", HeaderLines(kMaxHeaderLines + 1), 431},
        BoundCase{"empty body", Request("/healthz", "Content-Length: 0\r\n"), 200},
        BoundCase{"one byte of body", Request("/healthz", "Content-Length: 1\r\n") + "x", 413},
        BoundCase{"chunked body",
                  Request("/healthz", "Transfer-Encoding: chunked\r\n") + "1\r\nx\r\n0\r\n\r\n",
                  413},
        BoundCase{"bad length", Request("/healthz", "Content-Length: x\r\n"), 400},
        BoundCase{"bare line ends", "GET /healthz HTTP/1.1\nHost: h\n\n", 400}));

TEST_F(RatesServerTest, LogsOneLinePerRequest) {
    RawExchange(server.Port(), ToolRequest(kCnyToUsd));
    Get(server.Port(), "/nowhere");
    const std::vector<std::string> lines = server.WaitForLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(std::string(" 127.0.0.1 \"GET ") + kCnyToUsd + " HTTP/1.1\" 200 178"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"GET /nowhere HTTP/1.1\" 404 "), std::string::npos) << lines[1];
}

// Up to the bound on one connection, each reply saying how many may follow;
// the last says Connection: close, and the server closes.
TEST_F(RatesServerTest, KeepsAConnectionForAHundredRequests) {
    TestConnection connection(server.Port());
    for (size_t n = 1; n <= kMaxRequestsPerConnection; ++n) {
        ASSERT_TRUE(connection.Send(ToolRequest(kCnyToUsd))) << n;
        const std::optional<HttpReply> reply = connection.ReadReply();
        ASSERT_TRUE(reply) << n;
        ASSERT_EQ(reply->body, kCnyToUsdBody) << n;
        if (n < kMaxRequestsPerConnection) {
            ASSERT_EQ(reply->Header("Keep-Alive"),
                      "timeout=5, max=" + std::to_string(kMaxRequestsPerConnection + 1 - n));
        } else {
            EXPECT_EQ(reply->Header("Connection"), "close");
        }
    }
    EXPECT_TRUE(connection.WaitForClose(milliseconds(5000)));
}

TEST_F(RatesServerTest, AnswersPipelinedRequestsInTurn) {
    TestConnection connection(server.Port());
    ASSERT_TRUE(connection.Send(Request("/healthz") + Request(kCnyToUsd) + Request("/nowhere")));
    EXPECT_TRUE(connection.ReadReply()->body.starts_with("ok 2026-02-20\n"));
    EXPECT_EQ(connection.ReadReply()->body, kCnyToUsdBody);
    EXPECT_EQ(connection.ReadReply()->status, 404);
}

// HTTP/1.0 ends after the reply unless the client asks to keep the connection.
TEST_F(RatesServerTest, KeepsAnHttp10ConnectionOnlyWhenAsked) {
    TestConnection once(server.Port());
    ASSERT_TRUE(once.Send("GET /healthz HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(once.ReadReply()->Header("Connection"), "close");
    EXPECT_TRUE(once.WaitForClose(milliseconds(5000)));
    TestConnection kept(server.Port());
    ASSERT_TRUE(kept.Send("GET /healthz HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
    const std::optional<HttpReply> reply = kept.ReadReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Header("Connection"), "keep-alive");
    EXPECT_EQ(reply->Header("Keep-Alive"), "timeout=5, max=100");
    ASSERT_TRUE(kept.Send("GET /healthz HTTP/1.0\r\n\r\n"));
    EXPECT_TRUE(kept.ReadReply()->body.starts_with("ok 2026-02-20\n"));
}

// Sixteen clients at once, on a server of one thread and of four.
class ParallelClientsTest : public testing::TestWithParam<size_t> {};

TEST_P(ParallelClientsTest, AnswersEachInFull) {
    ServerSettings settings;
    settings.threads = GetParam();
    LoopbackServer server(ShippedBook(), "1.01.20150422", settings);
    std::vector<std::thread> threads;
    std::vector<int> good(16, 0);
    for (size_t i = 0; i < good.size(); ++i) {
        threads.emplace_back([&server, &good, i] {
            testing_support::ClientContext context;
            TestConnection own(server.Port(), context);
            for (int n = 0; n < 25; ++n) {
                if (!own.Send(ToolRequest(kCnyToUsd))) {
                    return;
                }
                const std::optional<HttpReply> reply = own.ReadReply();
                good[i] += reply && reply->body == kCnyToUsdBody ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const int count : good) {
        EXPECT_EQ(count, 25);
    }
    EXPECT_EQ(server.WaitForLogLines(16 * 25).size(), 16u * 25);
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelClientsTest, testing::Values(1, 4));

// Each loop keeps the set of rates it answers from until a new one is put in
// place: once Publish has returned, the next request on every loop answers
// from the new set, and from it alone.
TEST(RatesServerSwapTest, EveryLoopAnswersFromTheSetPublished) {
    const std::shared_ptr<const ServedRates> older = testing_support::ShippedRates();
    const std::shared_ptr<const ServedRates> newer =
        testing_support::ShippedRates({"eurofxref-daily.xml"});
    const std::string target = "/healthz";
    const std::string olderBody = AnswerRequest("GET", target, *older, "1.01.20150422").body;
    const std::string newerBody = AnswerRequest("GET", target, *newer, "1.01.20150422").body;
    ASSERT_NE(olderBody, newerBody);
    ServerSettings settings;
    settings.threads = 3;
    LoopbackServer server(older, settings);
    // One kept connection on each loop, the loops taking them in turn.
    std::vector<std::unique_ptr<TestConnection>> kept;
    for (size_t i = 0; i < settings.threads; ++i) {
        kept.push_back(std::make_unique<TestConnection>(server.Port()));
    }
    for (const std::shared_ptr<const ServedRates>& rates : {older, newer, older}) {
        server.Server().Publish(rates);
        const std::string& expected = rates == older ? olderBody : newerBody;
        for (const std::unique_ptr<TestConnection>& connection : kept) {
            ASSERT_TRUE(connection->Send(Request(target)));
            const std::optional<HttpReply> reply = connection->ReadReply();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->body, expected);
        }
    }
}

// The time bounds, shortened so that the test need not wait out the real ones,
// on one loop and on several: each loop sweeps the deadlines of its own
// connections, and consecutive connections go to different loops.
class RatesServerTimeTest : public testing::TestWithParam<size_t> {};

TEST_P(RatesServerTimeTest, ClosesAnIdleConnectionAndRefusesASlowHead) {
    ServerSettings settings;
    settings.threads = GetParam();
    settings.limits.idleTime = milliseconds(300);
    settings.limits.headTime = milliseconds(600);
    LoopbackServer server(ShippedBook(), "1.01.20150422", settings);

    TestConnection idle(server.Port());
    // The server's wait begins once it has answered, which is after the
    // request was sent but may be well before this thread reads the reply.
    const auto idleSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(idle.Send(Request("/healthz")));
    ASSERT_TRUE(idle.ReadReply());
    EXPECT_TRUE(idle.WaitForClose(milliseconds(5000)));
    EXPECT_GE(std::chrono::steady_clock::now() - idleSince, settings.limits.idleTime);

    TestConnection slow(server.Port());
    const auto slowSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(slow.Send("GET /healthz HTTP/1.1\r\nHost:"));
    const std::optional<HttpReply> refused = slow.ReadReply();
    ASSERT_TRUE(refused);
    EXPECT_GE(std::chrono::steady_clock::now() - slowSince, milliseconds(550));
    EXPECT_EQ(refused->status, 408);
    EXPECT_EQ(refused->body, ErrorBody(12, "请求发送超时"));
    EXPECT_TRUE(slow.WaitForClose(milliseconds(5000)));
    const std::vector<std::string> lines = server.WaitForLogLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("\"GET /healthz HTTP/1.1\" 408 "), std::string::npos) << lines[1];
}

INSTANTIATE_TEST_SUITE_P(Threads, RatesServerTimeTest, testing::Values(1, 3));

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

// A stop closes the connections that wait for a request, and Run returns,
// with connections of both kinds on every loop.
class RatesServerStopTest : public testing::TestWithParam<size_t> {};

TEST_P(RatesServerStopTest, StopsWithConnectionsOpen) {
    ServerSettings settings;
    settings.threads = GetParam();
    auto server = std::make_unique<LoopbackServer>(ShippedBook(), "1.01.20150422", settings);
    std::vector<std::unique_ptr<TestConnection>> waiting;
    std::vector<std::unique_ptr<TestConnection>> halfway;
    for (size_t i = 0; i < 2 * settings.threads; ++i) {
        waiting.push_back(std::make_unique<TestConnection>(server->Port()));
        ASSERT_TRUE(waiting.back()->Send(Request("/healthz")));
        ASSERT_TRUE(waiting.back()->ReadReply());
        halfway.push_back(std::make_unique<TestConnection>(server->Port()));
        ASSERT_TRUE(halfway.back()->Send("GET /healthz HTTP/1.1\r\n"));
    }
    EXPECT_EQ(server->WaitForOpenConnections(4 * settings.threads), 4 * settings.threads);
    server.reset();
    for (const std::unique_ptr<TestConnection>& connection : waiting) {
        EXPECT_TRUE(connection->WaitForClose(milliseconds(5000)));
    }
    for (const std::unique_ptr<TestConnection>& connection : halfway) {
        EXPECT_TRUE(connection->WaitForClose(milliseconds(5000)));
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, RatesServerStopTest, testing::Values(1, 4));

}  // namespace
}  // namespace rates
