// The fields of a reply that tell caches what to do: the Date text, the
// entity tag of a body, If-None-Match read against it, and where the new
// fields stand in the head.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tools/rates/server/entity_tag.h"
#include "tools/rates/server/http_date.h"
#include "tools/rates/server/reply_head.h"

namespace rates {
namespace {

using namespace std::chrono;

std::string DateText(sys_seconds when) {
    const HttpDateText text = FormatHttpDate(when);
    return {text.data(), text.size()};
}

TEST(HttpDateTest, WritesImfFixdate) {
    struct Case {
        sys_seconds when;
        const char* text;
    };
    for (const Case& c : {
             Case{sys_days{2026y / December / 17} + hours{18}, "Thu, 17 Dec 2026 18:00:00 GMT"},
             Case{sys_seconds{}, "Thu, 01 Jan 1970 00:00:00 GMT"},
             Case{sys_days{2024y / February / 29} + hours{23} + minutes{59} + seconds{59},
                  "Thu, 29 Feb 2024 23:59:59 GMT"},
             Case{sys_days{2000y / March / 5} + minutes{7} + seconds{9},
                  "Sun, 05 Mar 2000 00:07:09 GMT"},
             Case{sys_days{1999y / January / 4} + hours{16}, "Mon, 04 Jan 1999 16:00:00 GMT"},
             // Before 1970, and beyond what four digits of a year hold.
             Case{sys_days{1969y / December / 31} + hours{12}, "Wed, 31 Dec 1969 12:00:00 GMT"},
             Case{sys_days{10000y / January / 1}, "Fri, 31 Dec 9999 23:59:59 GMT"},
         }) {
        EXPECT_EQ(DateText(c.when), c.text);
    }
}

TEST(HttpDateTest, TheCurrentDateIsNowToTheSecond) {
    const auto before = floor<seconds>(system_clock::now());
    const std::string first(CurrentHttpDate());
    const std::string second(CurrentHttpDate());
    const auto after = floor<seconds>(system_clock::now());
    EXPECT_TRUE(first == DateText(before) || first == DateText(after)) << first;
    EXPECT_TRUE(second == DateText(before) || second == DateText(after)) << second;
}

TEST(EntityTagTest, IsAQuotedHashOfTheBody) {
    const std::string body = R"({"errNum":0,"errMsg":"success"})";
    const EntityTag tag = EntityTagOf(body);
    ASSERT_EQ(tag.View().size(), kEntityTagChars);
    EXPECT_EQ(tag.View().front(), '"');
    EXPECT_EQ(tag.View().back(), '"');
    EXPECT_EQ(tag.View().find_first_not_of("0123456789abcdef", 1), kEntityTagChars - 1);
    EXPECT_EQ(EntityTagOf(body).View(), tag.View());
    EXPECT_NE(EntityTagOf(body + " ").View(), tag.View());
    EXPECT_NE(EntityTagOf(R"({"errNum":1,"errMsg":"success"})").View(), tag.View());
    // FNV-1a of nothing is its offset basis.
    EXPECT_EQ(EntityTagOf("").View(), "\"cbf29ce484222325\"");
}

TEST(EntityTagTest, IfNoneMatchComparesWeakly) {
    const std::string_view tag = "\"00000000000000ab\"";
    struct Case {
        const char* field;
        TagListMatch match;
    };
    for (const Case& c : {
             Case{"\"00000000000000ab\"", TagListMatch::Matches},
             Case{"W/\"00000000000000ab\"", TagListMatch::Matches},
             Case{"*", TagListMatch::Matches},
             Case{"  *\t", TagListMatch::Matches},
             Case{"\"x\", \"00000000000000ab\"", TagListMatch::Matches},
             Case{"\"x\",W/\"00000000000000ab\" , \"y\"", TagListMatch::Matches},
             Case{", ,\"00000000000000ab\",", TagListMatch::Matches},
             Case{"\"a,b\", \"00000000000000ab\"", TagListMatch::Matches},
             Case{"\"00000000000000ac\"", TagListMatch::Misses},
             Case{"\"x\", W/\"y\"", TagListMatch::Misses},
             Case{"\"00000000000000AB\"", TagListMatch::Misses},
             Case{"\"\"", TagListMatch::Misses},
             Case{"00000000000000ab", TagListMatch::Malformed},
             Case{"w/\"00000000000000ab\"", TagListMatch::Malformed},
             Case{"\"00000000000000ab\" x", TagListMatch::Malformed},
             Case{"\"00000000000000ab", TagListMatch::Malformed},
             Case{"\"a b\", \"00000000000000ab\"", TagListMatch::Malformed},
             Case{"*, \"00000000000000ab\"", TagListMatch::Malformed},
             Case{"", TagListMatch::Malformed},
             Case{" , ", TagListMatch::Malformed},
         }) {
        EXPECT_EQ(MatchIfNoneMatch(c.field, tag), c.match) << c.field;
    }
}

TEST(ReplyHeadTest, CachingFieldsFollowTheFieldsOfOld) {
    ReplyHead head;
    head.contentLength = 178;
    head.contentType = "application/json; charset=utf-8";
    head.keepOpen = true;
    head.idleTime = seconds{5};
    head.requestsLeft = 99;
    head.cacheControl = CacheControlOf(Freshness::Current, 200);
    head.date = "Thu, 17 Dec 2026 18:00:00 GMT";
    head.etag = "\"00000000000000ab\"";
    std::string out;
    FormatReplyHead(head, out);
    EXPECT_EQ(out,
              "HTTP/1.1 200 OK\r\nContent-Length: 178\r\n"
              "Content-Type: application/json; charset=utf-8\r\n"
              "Keep-Alive: timeout=5, max=100\r\n"
              "Cache-Control: public, max-age=30, stale-if-error=86400\r\n"
              "Date: Thu, 17 Dec 2026 18:00:00 GMT\r\nETag: \"00000000000000ab\"\r\n\r\n");
    // A 304 has no body and says nothing of one; an answer without a tag
    // names none.
    head.status = 304;
    head.keepOpen = false;
    FormatReplyHead(head, out);
    EXPECT_EQ(out,
              "HTTP/1.1 304 Not Modified\r\nConnection: close\r\n"
              "Cache-Control: public, max-age=30, stale-if-error=86400\r\n"
              "Date: Thu, 17 Dec 2026 18:00:00 GMT\r\nETag: \"00000000000000ab\"\r\n\r\n");
    head.status = 404;
    head.cacheControl = CacheControlOf(Freshness::Current, 404);
    head.etag = {};
    FormatReplyHead(head, out);
    EXPECT_EQ(out,
              "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 178\r\n"
              "Content-Type: application/json; charset=utf-8\r\nCache-Control: no-store\r\n"
              "Date: Thu, 17 Dec 2026 18:00:00 GMT\r\n\r\n");
}

}  // namespace
}  // namespace rates
