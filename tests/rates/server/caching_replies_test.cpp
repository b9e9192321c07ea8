// What the service tells caches over real HTTP on loopback: each kind of
// request's Cache-Control, a Date on every reply, entity tags that follow the
// rates and not the instance, and If-None-Match answered with 304.
#include <gtest/gtest.h>

#include <string>

#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/test_connection.h"

namespace rates {
namespace {

using std::chrono::milliseconds;
using testing_support::HttpReply;
using testing_support::LoopbackServer;
using testing_support::ShippedRates;
using testing_support::TestConnection;
using testing_support::ToolRequest;

constexpr const char* kCnyToUsd =
    "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100";
constexpr const char* kNoStore = "no-store";
constexpr const char* kCurrent = "public, max-age=30, stale-if-error=86400";
constexpr const char* kSettled =
    "public, max-age=86400, stale-while-revalidate=3600, stale-if-error=604800";
constexpr const char* kPage = "public, max-age=300";

std::string Request(const std::string& target, const std::string& headers = "",
                    const std::string& method = "GET") {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// The reply to `request` on a connection of its own; a reply to HEAD is read
// without the body its Content-Length names.
HttpReply Exchange(int port, const std::string& request) {
    TestConnection connection(port);
    connection.Send(request);
    std::optional<HttpReply> reply =
        connection.ReadReply(milliseconds(5000), request.starts_with("HEAD "));
    if (!reply) {
        ADD_FAILURE() << "no reply to " << request;
        return {};
    }
    return std::move(*reply);
}

// "Thu, 17 Dec 2026 18:00:00 GMT", field by field.
bool IsImfFixdate(const std::string& text) {
    const std::string weekdays = "Mon Tue Wed Thu Fri Sat Sun";
    const std::string months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
    const auto digits = [&text](size_t at, size_t count) {
        return text.substr(at, count).find_first_not_of("0123456789") == std::string::npos;
    };
    return text.size() == 29 && weekdays.find(text.substr(0, 3)) % 4 == 0 &&
           text.substr(3, 2) == ", " && digits(5, 2) && text[7] == ' ' &&
           months.find(text.substr(8, 3)) % 4 == 0 && text[11] == ' ' && digits(12, 4) &&
           text[16] == ' ' && digits(17, 2) && text[19] == ':' && digits(20, 2) &&
           text[22] == ':' && digits(23, 2) && text.substr(25) == " GMT";
}

class CachingRepliesTest : public testing::Test {
  protected:
    // The shipped history, served from its newest day, 2026-02-20.
    LoopbackServer server{ShippedRates()};
};

TEST_F(CachingRepliesTest, EachKindOfRequestSaysHowLongCachesMayKeepIt) {
    struct Case {
        std::string request;
        int status;
        const char* cacheControl;
    };
    const std::string conversion = "/microservice/currency?fromCurrency=CNY&toCurrency=USD";
    const std::string rubles = "/microservice/currency?fromCurrency=RUB&toCurrency=USD&amount=1";
    for (const Case& c : {
             Case{ToolRequest(kCnyToUsd), 200, kCurrent},
             Case{Request(kCnyToUsd, "", "HEAD"), 200, kCurrent},
             Case{Request(kCnyToUsd + std::string("&t=20260217180000")), 200, kCurrent},
             Case{Request(conversion + "&amount=100&date=2015-04-22"), 200, kSettled},
             // A Saturday, answered with the Friday: no later day moves it.
             Case{Request(conversion + "&amount=100&date=2015-04-25"), 200, kSettled},
             Case{Request(conversion + "&amount=100&date=2026-02-19"), 200, kSettled},
             // From the pair's newest day on, the answer is the newest rates,
             // which the next day replaces.
             Case{Request(conversion + "&amount=100&date=2026-02-20"), 200, kCurrent},
             Case{Request(conversion + "&amount=100&date=2099-12-31"), 200, kCurrent},
             // The ECB's last RUB is of 2022-03-01: the pair's newest day is
             // the last its rate answers for, long before the newest of all.
             Case{Request(rubles + "&date=2022-03-04"), 200, kSettled},
             Case{Request(rubles + "&date=2023-01-02"), 200, kCurrent},
             // Errors in the body, with status 200.
             Case{Request(conversion + "&amount=100&date=2005-03-31"), 200, kNoStore},
             Case{Request(conversion + "&amount=100&date=2015-4-25"), 200, kNoStore},
             Case{Request(conversion + "&amount=abc"), 200, kNoStore},
             Case{Request(conversion), 200, kNoStore},
             Case{"GET " + conversion + "&amount=1 000 HTTP/1.1\r\n\r\n", 200, kNoStore},
             Case{Request("/microservice/currency?fromCurrency=TWD&toCurrency=USD&amount=1"), 200,
                  kNoStore},
             Case{Request("/healthz"), 200, kNoStore},
             Case{Request("/healthz", "", "HEAD"), 200, kNoStore},
             Case{Request("/?qq=Quorrel1.01.20150101"), 200, kPage},
             Case{Request("/?qq=%3Cscript%3E"), 400, kNoStore},
             Case{Request("/nowhere"), 404, kNoStore},
             Case{Request("/healthz", "", "POST"), 404, kNoStore},
             Case{"GET /a b HTTP/1.1\r\n\r\n", 400, kNoStore},
             Case{"BAD\r\n\r\n", 400, kNoStore},
             Case{Request("/healthz", "Content-Length: 1\r\n") + "x", 413, kNoStore},
         }) {
        const HttpReply reply = Exchange(server.Port(), c.request);
        EXPECT_EQ(reply.status, c.status) << c.request;
        EXPECT_EQ(reply.Header("Cache-Control"), c.cacheControl) << c.request;
        EXPECT_TRUE(IsImfFixdate(reply.Header("Date"))) << reply.head;
        // A tag for each 200, none for a refusal.
        EXPECT_EQ(reply.Header("ETag").empty(), c.status != 200) << reply.head;
        if (c.cacheControl != kNoStore && !c.request.starts_with("HEAD ")) {
            EXPECT_TRUE(reply.body.starts_with(R"({"errNum":0,)") ||
                        reply.body.starts_with("<!DOCTYPE html>"))
                << reply.body;
        }
    }
}

// Tags come from the answer's bytes: the same on another instance with the
// same rates, another for another answer, and another once newer rates are
// served.
TEST_F(CachingRepliesTest, TagsFollowTheAnswer) {
    const auto tagOf = [](int port, const std::string& target) {
        return Exchange(port, Request(target)).Header("ETag");
    };
    const std::string tag = tagOf(server.Port(), kCnyToUsd);
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(tagOf(server.Port(), kCnyToUsd), tag);
    EXPECT_EQ(Exchange(server.Port(), Request(kCnyToUsd, "", "HEAD")).Header("ETag"), tag);
    const LoopbackServer other{ShippedRates()};
    EXPECT_EQ(tagOf(other.Port(), kCnyToUsd), tag);
    EXPECT_NE(tagOf(server.Port(), kCnyToUsd + std::string("0")), tag);
    EXPECT_NE(tagOf(server.Port(), kCnyToUsd + std::string("&date=2015-04-22")), tag);
    const std::string dated = tagOf(server.Port(), kCnyToUsd + std::string("&date=2015-04-22"));

    // 2026-05-28's rates: the undated answer changes, the settled day does not.
    server.Server().Publish(ShippedRates({"eurofxref-daily.xml"}));
    const HttpReply newer = Exchange(server.Port(), Request(kCnyToUsd));
    ASSERT_NE(newer.body.find("\"date\":\"2026-"), std::string::npos) << newer.body;
    ASSERT_EQ(newer.body.find("2026-02-20"), std::string::npos) << newer.body;
    EXPECT_NE(newer.Header("ETag"), tag);
    EXPECT_EQ(tagOf(server.Port(), kCnyToUsd + std::string("&date=2015-04-22")), dated);
}

TEST_F(CachingRepliesTest, IfNoneMatchThatNamesTheTagGets304) {
    const std::string tag = Exchange(server.Port(), Request(kCnyToUsd)).Header("ETag");
    ASSERT_EQ(tag.size(), 18u);
    const std::string weak = "W/" + tag;
    struct Case {
        std::string fields;
        int status;
    };
    for (const Case& c : {
             Case{"If-None-Match: " + tag + "\r\n", 304},
             Case{"If-None-Match: " + weak + "\r\n", 304},
             Case{"If-None-Match: *\r\n", 304},
             Case{"If-None-Match: \"other\", " + tag + "\r\n", 304},
             Case{"If-None-Match: \"other\"\r\nIf-None-Match: " + weak + "\r\n", 304},
             Case{"if-none-match:" + tag + "\r\n", 304},
             Case{"If-None-Match: \"other\"\r\n", 200},
             Case{"If-None-Match: \"other\", W/\"more\"\r\n", 200},
             // A field that is no list of tags is not heeded.
             Case{"If-None-Match: " + tag.substr(1, 16) + "\r\n", 200},
             Case{"If-None-Match: " + tag + "\r\nIf-None-Match: junk\r\n", 200},
             // Validators of another kind are not looked at.
             Case{"If-Match: \"other\"\r\n", 200},
             Case{"If-Modified-Since: Thu, 17 Dec 2099 18:00:00 GMT\r\n", 200},
         }) {
        // Each on a kept connection with a request after it, so that a body
        // sent with a 304 would show in the next reply.
        TestConnection connection(server.Port());
        ASSERT_TRUE(connection.Send(Request(kCnyToUsd, c.fields) + Request("/healthz")));
        const std::optional<HttpReply> reply = connection.ReadReply();
        ASSERT_TRUE(reply) << c.fields;
        EXPECT_EQ(reply->status, c.status) << c.fields;
        EXPECT_EQ(reply->Header("ETag"), tag) << c.fields;
        EXPECT_EQ(reply->Header("Cache-Control"), kCurrent) << c.fields;
        EXPECT_TRUE(IsImfFixdate(reply->Header("Date"))) << reply->head;
        EXPECT_EQ(reply->Header("Keep-Alive"), "timeout=5, max=100") << c.fields;
        if (c.status == 304) {
            EXPECT_EQ(reply->head.substr(0, reply->head.find("\r\n")), "HTTP/1.1 304 Not Modified");
            EXPECT_EQ(reply->Header("Content-Length"), "") << reply->head;
            EXPECT_EQ(reply->Header("Content-Type"), "") << reply->head;
        } else {
            EXPECT_TRUE(reply->body.starts_with(R"({"errNum":0,)")) << reply->body;
        }
        const std::optional<HttpReply> next = connection.ReadReply();
        ASSERT_TRUE(next) << c.fields;
        EXPECT_EQ(next->status, 200) << c.fields;
        EXPECT_TRUE(next->body.starts_with("ok 2026-02-20\n")) << next->body;
    }
    const std::vector<std::string> lines = server.WaitForLogLines(1 + 2 * 12);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_NE(lines[1].find(std::string(kCnyToUsd) + " HTTP/1.1\" 304 0"), std::string::npos)
        << lines[1];
}

TEST_F(CachingRepliesTest, HeadAndOtherAnswersTakeIfNoneMatchToo) {
    const HttpReply page = Exchange(server.Port(), Request("/?qq=Quorrel1.01.20150101"));
    ASSERT_EQ(page.status, 200);
    struct Case {
        std::string request;
        int status;
        const char* cacheControl;
    };
    for (const Case& c : {
             Case{Request(kCnyToUsd, "If-None-Match: *\r\n", "HEAD"), 304, kCurrent},
             Case{Request("/?qq=Quorrel1.01.20150101",
                          "If-None-Match: " + page.Header("ETag") + "\r\n"),
                  304, kPage},
             Case{Request("/?qq=Quorrel1.01.20150422",
                          "If-None-Match: " + page.Header("ETag") + "\r\n"),
                  200, kPage},
             // Nothing is there to match: a refusal stays what it is.
             Case{Request("/nowhere", "If-None-Match: *\r\n"), 404, kNoStore},
             Case{Request("/?qq=", "If-None-Match: *\r\n"), 400, kNoStore},
         }) {
        const HttpReply reply = Exchange(server.Port(), c.request);
        EXPECT_EQ(reply.status, c.status) << c.request;
        EXPECT_EQ(reply.Header("Cache-Control"), c.cacheControl) << c.request;
        EXPECT_EQ(reply.body.empty(), c.status == 304) << c.request;
    }
}

}  // namespace
}  // namespace rates
