// Clients that abuse the server: heads left half-sent, an endless header
// block, a huge announced body, malformed request lines, a storm of
// connections. Each must be refused or closed within its bound, with the
// heap held to what the bounds allow, while normal requests beside them are
// answered at once. The program counts its heap (allocation_meter.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/hostile/allocation_meter.h"
#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/test_connection.h"
#include "tools/rates/server/server_limits.h"

namespace rates {
namespace {

using hostile_tests::AllocationMeter;
using std::chrono::milliseconds;
using testing_support::HttpReply;
using testing_support::LoopbackServer;
using testing_support::ShippedBook;
using testing_support::TestConnection;
using testing_support::ToolRequest;

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;
constexpr const char* kCnyToUsd =
    "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100";
// Long enough for any reply on a loaded machine or under Wine, short enough
// to tell a hang: these are bounds against hanging, not timings.
constexpr milliseconds kPatience{10'000};
#ifdef _WIN32
// Wine's sockets are slower to make; fewer keep the test short.
constexpr std::size_t kIdleHeads = 200;
#else
constexpr std::size_t kIdleHeads = 1000;
#endif

std::string ErrorBody(int errNum, const std::string& errMsg) {
    return R"({"errNum":)" + std::to_string(errNum) + R"(,"errMsg":")" + errMsg +
           R"(","retData":[]})";
}

bool AnswersNormally(int port) {
    TestConnection connection(port);
    if (!connection.Send(ToolRequest(kCnyToUsd))) {
        return false;
    }
    const std::optional<HttpReply> reply = connection.ReadReply(kPatience);
    return reply && reply->status == 200 &&
           reply->body.find("\"convertedamount\":14.47") != std::string::npos;
}

// Each waits in the middle of its head; none holds a thread of the server or
// more than a few kibibytes, and a normal request beside them is answered as
// if they were not there. (RatesServerTimeTest sees a slow head refused.)
TEST(HostileClient, IdleHalfSentHeadsDoNotHoldUpANormalRequest) {
    LoopbackServer server(ShippedBook());
    std::vector<std::unique_ptr<TestConnection>> idle;
    std::size_t heapGrowth = 0;
    {
        AllocationMeter meter;
        for (std::size_t i = 0; i < kIdleHeads; ++i) {
            idle.push_back(std::make_unique<TestConnection>(server.Port()));
            ASSERT_TRUE(
                idle.back()->Send("GET /microservice/currency?fromCurrency=CNY HTTP/1.1\r\n"
                                  "Host: 127.0.0.1\r\nUser-Agent: slow"));
        }
        ASSERT_EQ(server.WaitForOpenConnections(kIdleHeads), kIdleHeads);
        EXPECT_TRUE(AnswersNormally(server.Port()));
        heapGrowth = meter.PeakGrowth();
    }
    // The test's own sockets are counted too; 16 KiB a connection is far
    // below a thread's stack, and above what a waiting head may hold.
    EXPECT_LE(heapGrowth, kIdleHeads * 16 * kKiB);
    idle.clear();
    EXPECT_EQ(server.WaitForOpenConnections(0), 0u);
    EXPECT_TRUE(AnswersNormally(server.Port()));
}

// Header lines without end: cut at the head bound with a 431, read no
// further than the lingering allows, and held in no more memory than a head.
TEST(HostileClient, AnEndlessHeaderBlockIsCutAtTheHeadBound) {
    LoopbackServer server(ShippedBook());
    struct Case {
        const char* name;
        std::string line;
    };
    for (const Case& c : {Case{"long lines", "X-Filler: " + std::string(1000, 'f') + "\r\n"},
                          Case{"short lines", "X: y\r\n"}}) {
        SCOPED_TRACE(c.name);
        TestConnection connection(server.Port());
        AllocationMeter meter;
        ASSERT_TRUE(connection.Send("GET / HTTP/1.1\r\n"));
        std::string block;
        while (block.size() < 64 * kKiB) {
            block += c.line;
        }
        std::size_t sent = 0;
        while (sent < 64 * kMiB && connection.Send(block, milliseconds(2000))) {
            sent += block.size();
        }
        // The server stops taking bytes long before the client stops sending.
        EXPECT_LT(sent, 64 * kMiB);
        const std::optional<HttpReply> reply = connection.ReadReply(kPatience);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 431);
        EXPECT_EQ(reply->body, ErrorBody(10, "请求过长"));
        EXPECT_TRUE(connection.WaitForClose(kPatience));
        EXPECT_LE(meter.PeakGrowth(), 1 * kMiB);
    }
    EXPECT_TRUE(AnswersNormally(server.Port()));
}

// A body of any size is refused from its announcement, before it is read.
TEST(HostileClient, AHugeAnnouncedBodyIsRefusedUnread) {
    LoopbackServer server(ShippedBook());
    for (const char* announced :
         {"Content-Length: 1000000000000\r\n", "Transfer-Encoding: chunked\r\n"}) {
        SCOPED_TRACE(announced);
        TestConnection connection(server.Port());
        AllocationMeter meter;
        ASSERT_TRUE(connection.Send(std::string("POST ") + kCnyToUsd +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + announced + "\r\n" +
                                    std::string(256 * kKiB, 'b')));
        const std::optional<HttpReply> reply = connection.ReadReply(kPatience);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 413);
        EXPECT_EQ(reply->Header("Connection"), "close");
        EXPECT_EQ(reply->body, ErrorBody(10, "请求过长"));
        EXPECT_TRUE(connection.WaitForClose(kPatience));
        EXPECT_LE(meter.PeakGrowth(), 1 * kMiB);
    }
}

// Whatever the answer, a client that says Connection: close gets it said
// back and the connection closed after the reply.
TEST(HostileClient, ConnectionCloseIsHonouredOnEveryPath) {
    LoopbackServer server(ShippedBook());
    for (const char* target :
         {kCnyToUsd, "/microservice/currency?fromCurrency=TWD&toCurrency=USD&amount=100",
          "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=1 000", "/?qq=Quorrel1.01",
          "/?qq=", "/healthz", "/nowhere"}) {
        for (const char* method : {"GET", "HEAD"}) {
            const std::string request = std::string(method) + " " + target +
                                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
            SCOPED_TRACE(request);
            TestConnection connection(server.Port());
            ASSERT_TRUE(connection.Send(request));
            const std::optional<HttpReply> reply =
                connection.ReadReply(kPatience, std::string(method) == "HEAD");
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->Header("Connection"), "close");
            EXPECT_EQ(reply->Header("Keep-Alive"), "");
            EXPECT_TRUE(connection.WaitForClose(kPatience));
        }
    }
    // The spaced amount's line is logged whole, peer and version included.
    const std::vector<std::string> lines = server.WaitForLogLines(14);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_NE(lines[4].find(" 127.0.0.1 \"GET /microservice/currency?fromCurrency=CNY&"
                            "toCurrency=USD&amount=1\\x20000 HTTP/1.1\" 200 89"),
              std::string::npos)
        << lines[4];
}

// Lines that are no request line: a 400 at once, even before the rest of
// the head, and the connection closed.
TEST(HostileClient, MalformedRequestLinesGet400AndAClose) {
    LoopbackServer server(ShippedBook());
    for (const std::string& junk :
         {std::string("\x00\x01\x02\xff\r\n\r\n", 8), std::string("GET\r\n\r\n"),
          std::string("\r\n"), std::string("GET /index.html HTTP/1.1 x\r\n"),
          std::string("GET / HTTP/2.0\r\n"), std::string("GET / http/1.1\r\n"),
          std::string("GET  / HTTP/1.1\r\n"), std::string("GET / HTTP/1.1 \r\n"),
          std::string("G(T / HTTP/1.1\r\n"), std::string("GET /\x7f HTTP/1.1\r\n"),
          std::string("GET /a\tb HTTP/1.1\r\n"), std::string("POST /a b HTTP/1.1\r\n"),
          std::string("GET / HTTP/1.1\r\nno colon here\r\n\r\n"),
          std::string("GET / HTTP/1.1\r\n folded: line\r\n\r\n")}) {
        SCOPED_TRACE(testing::PrintToString(junk));
        TestConnection connection(server.Port());
        connection.Send(junk);
        const std::optional<HttpReply> reply = connection.ReadReply(kPatience);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400);
        EXPECT_EQ(reply->body, ErrorBody(8, "请求格式错误"));
        EXPECT_TRUE(connection.WaitForClose(kPatience));
    }
    EXPECT_TRUE(AnswersNormally(server.Port()));
}

// Beyond the connection bound a new connection is closed as soon as it is
// taken; the ones within are served, and once they go, new ones are again.
// The bound is the whole server's, however many loops share the connections.
class ConnectionStorm : public testing::TestWithParam<std::size_t> {};

TEST_P(ConnectionStorm, IsBoundedAndServed) {
    constexpr std::size_t kBound = 50;
    ServerSettings settings;
    settings.threads = GetParam();
    settings.limits.maxConnections = kBound;
    auto server = std::make_unique<LoopbackServer>(ShippedBook(), "1.01.20150422", settings);
    std::vector<std::unique_ptr<TestConnection>> held;
    for (std::size_t i = 0; i < kBound; ++i) {
        held.push_back(std::make_unique<TestConnection>(server->Port()));
        ASSERT_TRUE(held.back()->Send("GET /healthz HTTP/1.1\r\n"));
    }
    ASSERT_EQ(server->WaitForOpenConnections(kBound), kBound);
    for (int i = 0; i < 10; ++i) {
        TestConnection beyond(server->Port());
        EXPECT_TRUE(beyond.WaitForClose(kPatience));
    }
    for (const std::unique_ptr<TestConnection>& connection : held) {
        ASSERT_TRUE(connection->Send("\r\n"));
        const std::optional<HttpReply> reply = connection->ReadReply(kPatience);
        ASSERT_TRUE(reply);
        EXPECT_TRUE(reply->body.starts_with("ok 2026-02-20\n")) << reply->body;
    }
    held.clear();
    EXPECT_EQ(server->WaitForOpenConnections(0), 0u);
    // A storm of short connections, one after the other as fast as they come.
    for (int i = 0; i < 300; ++i) {
        const HttpReply reply = testing_support::Get(server->Port(), "/healthz");
        ASSERT_EQ(reply.status, 200) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ConnectionStorm, testing::Values(1, 4));

}  // namespace
}  // namespace rates
