/*
 * Tests listen-address parsing, the command-line parser's defaults, spellings and refusals, the
 * one-line access-log format, and LogWriter output when many threads write to it. ParseCommandLine
 * returns either Options or UsageError, and the Parse helper unwraps Options. LogWriter hands out
 * an AccessLog sink that the threads call. The test flushes and then destroys the writer before it
 * reads the file back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "tools/rates/program/command_line.h"
#include "tools/rates/server/access_log.h"
#include "tools/rates/server/listen_address.h"

namespace rates {
namespace {

TEST(ListenAddressTest, ReadsHostAndPort) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    };
    for (const Case& c :
         {Case{"127.0.0.1:8631", "127.0.0.1", 8631}, Case{"0.0.0.0:0", "0.0.0.0", 0},
          Case{"localhost:65535", "localhost", 65535}, Case{"[::1]:80", "::1", 80}}) {
        const std::optional<ListenAddress> address = ParseListenAddress(c.text);
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(FormatListenAddress(*address), c.text);
    }
    // Refused forms include a missing host or port, a port past 65535, a signed port, a port with
    // trailing letters, an unbracketed IPv6 host, empty brackets and a long zero-padded port.
    for (const char* bad : {"", "8631", "127.0.0.1", "127.0.0.1:", ":8631", "127.0.0.1:65536",
                            "127.0.0.1:-1", "127.0.0.1:80a", "::1:80", "[]:80", "h:000008631"}) {
        EXPECT_FALSE(ParseListenAddress(bad)) << bad;
    }
}

// On a UsageError this records a test failure and returns a default Options, so the caller's
// checks can still run.
Options Parse(const std::vector<std::string>& arguments) {
    std::variant<Options, UsageError> parsed = ParseCommandLine(arguments);
    EXPECT_TRUE(std::holds_alternative<Options>(parsed));
    return std::holds_alternative<Options>(parsed) ? std::get<Options>(parsed) : Options{};
}

TEST(CommandLineTest, DefaultsToLoopback) {
    const Options options = Parse({});
    EXPECT_EQ(options.listen.host, "127.0.0.1");
    EXPECT_EQ(options.listen.port, 8631);
    EXPECT_TRUE(options.ratesFiles.empty());
    EXPECT_FALSE(options.date);
    EXPECT_EQ(options.latestVersion, "1.01.20150422");
    // Zero is the default here, although the refusal cases below reject an explicit --threads 0.
    EXPECT_EQ(options.threads, 0u);
}

TEST(CommandLineTest, TakesEveryOptionInBothSpellings) {
    // Options are given both as "--name value" and as "--name=value", and a repeated --rates adds
    // files in the order given.
    const Options options =
        Parse({"--listen=0.0.0.0:9000", "--rates", "a.xml", "--rates=b.csv", "--date", "2015-04-22",
               "--latest-version=1.02", "--threads", "3", "--check"});
    EXPECT_EQ(FormatListenAddress(options.listen), "0.0.0.0:9000");
    EXPECT_EQ(options.ratesFiles, (std::vector<std::string>{"a.xml", "b.csv"}));
    EXPECT_EQ(options.date, "2015-04-22");
    EXPECT_EQ(options.latestVersion, "1.02");
    EXPECT_EQ(options.threads, 3u);
    EXPECT_TRUE(options.check);
    EXPECT_FALSE(options.follow);
}

TEST(CommandLineTest, FollowsWithoutASource) {
    // --source none leaves every source empty, and --follow is accepted with that.
    const Options options = Parse({"--source", "none", "--follow", "--data-dir", "/srv/rates"});
    EXPECT_TRUE(options.follow);
    for (const std::string& source : options.sources) {
        EXPECT_TRUE(source.empty());
    }
    EXPECT_EQ(options.dataDirectory, "/srv/rates");
}

TEST(CommandLineTest, RefusesBadUsage) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--listen"},
                                               {"--listen", "8631"},
                                               {"--rates="},
                                               {"--date", "2015-02-29"},
                                               {"--latest-version", "v1"},
                                               {"--port", "1"},
                                               {"extra"},
                                               {"--check=yes"},
                                               {"--threads", "0"},
                                               {"--threads", "65"},
                                               {"--threads", "-1"},
                                               {"--threads=two"},
                                               {"--follow"},
                                               {"--follow", "--source", "http://127.0.0.1:1/"},
                                               {"--follow", "--source", "ecb=none"},
                                               {"--follow=yes", "--source", "none"},
                                               {"--stop", "--follow"}}) {
        // Every case has at least one argument, so arguments[0] identifies the failing case.
        EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine(arguments)))
            << arguments[0];
    }
}

TEST(AccessLogTest, WritesOneSafeLinePerRequest) {
    const auto when = std::chrono::sys_days{std::chrono::year{2026} / 2 / 20} +
                      std::chrono::hours{15} + std::chrono::minutes{4} + std::chrono::seconds{5};
    EXPECT_EQ(
        FormatAccessLine({"127.0.0.1", "GET", "/?qq=Quorrel1.01", "HTTP/1.1", 200, 315}, when),
        R"(2026-02-20T15:04:05Z 127.0.0.1 "GET /?qq=Quorrel1.01 HTTP/1.1" 200 315)");
    // Empty fields are written as "-". Quotes, backslashes, control bytes, non-ASCII bytes and
    // spaces inside a field become lowercase \xNN escapes, so each request stays on one line.
    EXPECT_EQ(FormatAccessLine({"", "", "/a\"b\\c\n\xE4 d", "", 414, 0}, when),
              R"(2026-02-20T15:04:05Z - "- /a\x22b\x5cc\x0a\xe4\x20d -" 414 0)");
    const std::string line =
        FormatAccessLine({"::1", "GET", std::string(2000, 'a'), "HTTP/1.1", 200, 1}, when);
    // A 2000-character target is cut to kMaxLoggedTargetChars characters followed by "...".
    EXPECT_NE(line.find(std::string(kMaxLoggedTargetChars, 'a') + "... HTTP/1.1"),
              std::string::npos);
    // No run longer than the limit may appear anywhere in the line.
    EXPECT_EQ(line.find(std::string(kMaxLoggedTargetChars + 1, 'a')), std::string::npos);
}

// Lines from many threads come out whole, each once, in each thread's order.
TEST(LogWriterTest, WritesEveryLineWholeFromManyThreads) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    constexpr int kThreads = 4;
    constexpr int kLines = 2000;
    {
        LogWriter writer(file);
        const AccessLog log = writer.Sink();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                for (int n = 0; n < kLines; ++n) {
                    // Each line is the thread number, a sequence number and 100 x's, so a torn or
                    // interleaved line fails the parse or the tail check.
                    log(std::to_string(t) + " " + std::to_string(n) + " " + std::string(100, 'x'));
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        writer.Flush();
    }
    std::rewind(file);
    std::vector<int> next(kThreads, 0);
    // The longest line is under 110 bytes, so each fgets call reads one whole line.
    char buffer[256];
    int lines = 0;
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        int t = -1;
        int n = -1;
        ASSERT_EQ(std::sscanf(buffer, "%d %d", &t, &n), 2) << buffer;
        ASSERT_TRUE(t >= 0 && t < kThreads) << buffer;
        // A separate counter for each thread checks that its lines keep their order, with none
        // missing or repeated.
        EXPECT_EQ(n, next[static_cast<size_t>(t)]++) << buffer;
        // The run of x's must be followed by the newline and must end the buffer, so it must start
        // at size - 101.
        EXPECT_EQ(std::string(buffer).find(std::string(100, 'x') + "\n"),
                  std::string(buffer).size() - 101)
            << buffer;
        ++lines;
    }
    EXPECT_EQ(lines, kThreads * kLines);
    std::fclose(file);
}

}  // namespace
}  // namespace rates
