#include "tools/rates/server/request_head.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/rates/server/server_limits.h"

namespace rates {
namespace {

// Scans `text` as the server does, one more byte arrived each time.
HeadProgress ScanByteByByte(RequestHeadScanner& scanner, std::string_view text) {
    HeadProgress progress = HeadProgress::Incomplete;
    for (size_t arrived = 1; arrived <= text.size(); ++arrived) {
        progress = scanner.Scan(text.substr(0, arrived));
        if (progress != HeadProgress::Incomplete) {
            return progress;
        }
    }
    return progress;
}

TEST(RequestHeadScannerTest, FindsTheEndOfTheHeadWhereverTheBytesAreCut) {
    struct Case {
        std::string text;
        size_t headBytes;
        size_t requestLineBytes;
    };
    for (const Case& c : {
             Case{"GET / HTTP/1.1\r\n\r\n", 18, 14},
             Case{"GET / HTTP/1.1\r\nHost: h\r\nAccept: */*\r\n\r\n", 40, 14},
             Case{"GET / HTTP/1.1\r\n\r\nGET /next HTTP/1.1\r\n\r\n", 18, 14},
             Case{"GET / HTTP/1.1\n\n", 16, 14},
             Case{"GET / HTTP/1.1\r\nA: b\n\r\n", 23, 14},
             Case{"\r\n\r\n", 4, 0},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        for (size_t cut = 0; cut < c.headBytes; ++cut) {
            RequestHeadScanner scanner;
            EXPECT_EQ(scanner.Scan(std::string_view(c.text).substr(0, cut)),
                      HeadProgress::Incomplete)
                << cut;
            EXPECT_EQ(scanner.Scan(c.text), HeadProgress::Complete) << cut;
            EXPECT_EQ(scanner.HeadBytes(), c.headBytes) << cut;
        }
        RequestHeadScanner scanner;
        EXPECT_EQ(ScanByteByByte(scanner, c.text), HeadProgress::Complete);
        EXPECT_EQ(scanner.HeadBytes(), c.headBytes);
        EXPECT_TRUE(scanner.RequestLineEnded());
        EXPECT_EQ(scanner.RequestLine(c.text).size(), c.requestLineBytes);
    }
}

TEST(RequestHeadScannerTest, GivesTheRequestLineSoFar) {
    RequestHeadScanner scanner;
    EXPECT_EQ(scanner.Scan("GET /x HT"), HeadProgress::Incomplete);
    EXPECT_FALSE(scanner.RequestLineEnded());
    EXPECT_EQ(scanner.RequestLine("GET /x HT"), "GET /x HT");
    EXPECT_EQ(scanner.Scan("GET /x HTTP/1.1\r"), HeadProgress::Incomplete);
    EXPECT_EQ(scanner.RequestLine("GET /x HTTP/1.1\r"), "GET /x HTTP/1.1");
    EXPECT_EQ(scanner.Scan("GET /x HTTP/1.1\r\nHo"), HeadProgress::Incomplete);
    EXPECT_TRUE(scanner.RequestLineEnded());
    EXPECT_EQ(scanner.RequestLine("GET /x HTTP/1.1\r\nHo"), "GET /x HTTP/1.1");
}

std::string Line(size_t bytes) {
    return "GET /" + std::string(bytes - 14, 'a') + " HTTP/1.1";
}

std::string HeadOf(size_t bytes) {
    const std::string start = "GET / HTTP/1.1\r\nX: ";
    return start + std::string(bytes - start.size() - 4, 'x') + "\r\n\r\n";
}

std::string WithHeaderLines(size_t count) {
    std::string head = "GET / HTTP/1.1\r\n";
    for (size_t i = 0; i < count; ++i) {
        head += "A: b\r\n";
    }
    return head + "\r\n";
}

// Each bound to the byte, with the bytes arriving all at once and one by one.
TEST(RequestHeadScannerTest, RefusesWhatGoesBeyondTheBounds) {
    struct Case {
        const char* name;
        std::string text;
        HeadProgress progress;
    };
    for (const Case& c : {
             Case{"line at the bound", Line(kMaxRequestLineBytes) + "\r\n\r\n",
                  HeadProgress::Complete},
             Case{"line at the bound, its CR in", Line(kMaxRequestLineBytes) + "\r",
                  HeadProgress::Incomplete},
             Case{"line one over", Line(kMaxRequestLineBytes + 1) + "\r\n\r\n",
                  HeadProgress::RequestLineTooLong},
             Case{"line one over, no end yet", Line(kMaxRequestLineBytes + 1),
                  HeadProgress::RequestLineTooLong},
             Case{"head at the bound", HeadOf(kMaxHeadBytes), HeadProgress::Complete},
             Case{"head one over", HeadOf(kMaxHeadBytes + 1), HeadProgress::HeadTooLarge},
             Case{"head at the bound, no end", HeadOf(kMaxHeadBytes + 2).substr(0, kMaxHeadBytes),
                  HeadProgress::HeadTooLarge},
             Case{"header lines at the bound", WithHeaderLines(kMaxHeaderLines),
                  HeadProgress::Complete},
             Case{"header lines one over", WithHeaderLines(kMaxHeaderLines + 1),
                  HeadProgress::TooManyHeaderLines},
         }) {
        SCOPED_TRACE(c.name);
        RequestHeadScanner whole;
        EXPECT_EQ(whole.Scan(c.text), c.progress);
        RequestHeadScanner bytes;
        EXPECT_EQ(ScanByteByByte(bytes, c.text), c.progress);
    }
}

TEST(RequestLineTest, TakesTheLineApartAtItsFirstAndLastSpace) {
    using enum RequestLineShape;
    struct Case {
        std::string line;
        const char* method;
        const char* target;
        const char* version;
        RequestLineShape shape;
    };
    for (const Case& c : {
             Case{"GET /a?b=c HTTP/1.1", "GET", "/a?b=c", "HTTP/1.1", Plain},
             Case{"HEAD / HTTP/1.0", "HEAD", "/", "HTTP/1.0", Plain},
             Case{"POST /x HTTP/1.1", "POST", "/x", "HTTP/1.1", Plain},
             Case{"OPTIONS * HTTP/1.1", "OPTIONS", "*", "HTTP/1.1", Plain},
             Case{"GET /\xE4\xB8\xAD HTTP/1.1", "GET", "/\xE4\xB8\xAD", "HTTP/1.1", Plain},
             Case{"GET /c?amount=1 000 HTTP/1.1", "GET", "/c?amount=1 000", "HTTP/1.1",
                  SpacedTarget},
             Case{"GET /c?a=1 0 0 HTTP/1.0", "GET", "/c?a=1 0 0", "HTTP/1.0", SpacedTarget},
             Case{"HEAD /c?a=1 0 HTTP/1.1", "HEAD", "/c?a=1 0", "HTTP/1.1", Malformed},
             Case{"GET  / HTTP/1.1", "GET", " /", "HTTP/1.1", Malformed},
             Case{"GET / x HTTP/1.1 ", "GET", "/ x HTTP/1.1", "", Malformed},
             Case{"GET / HTTP/1.1 x", "GET", "/ HTTP/1.1", "x", Malformed},
             Case{"GET / HTTP/2.0", "GET", "/", "HTTP/2.0", Malformed},
             Case{"GET / HTTP/1.1\r", "GET", "/", "HTTP/1.1\r", Malformed},
             Case{"GET /\x01 HTTP/1.1", "GET", "/\x01", "HTTP/1.1", Malformed},
             Case{"GET /a\tb HTTP/1.1", "GET", "/a\tb", "HTTP/1.1", Malformed},
             Case{"G@T / HTTP/1.1", "G@T", "/", "HTTP/1.1", Malformed},
             Case{" / HTTP/1.1", "", "/", "HTTP/1.1", Malformed},
             Case{"GET /", "GET", "/", "", Malformed},
             Case{"GET", "GET", "", "", Malformed},
             Case{"", "", "", "", Malformed},
         }) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        const RequestLine line = ReadRequestLine(c.line);
        EXPECT_EQ(line.method, c.method);
        EXPECT_EQ(line.target, c.target);
        EXPECT_EQ(line.version, c.version);
        EXPECT_EQ(line.shape, c.shape);
    }
}

}  // namespace
}  // namespace rates
