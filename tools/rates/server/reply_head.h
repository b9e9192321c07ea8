// The head of every reply the service sends: the status line and the header
// lines, always in this order, so that the tool and any client see the same
// bytes whatever the answer:
//   HTTP/1.1 200 OK
//   Connection: close              (when the connection ends after it)
//   Connection: keep-alive         (when it stays open for HTTP/1.0)
//   Content-Length: 178            (not in a 304)
//   Content-Type: application/json; charset=utf-8   (not in a 304)
//   Keep-Alive: timeout=5, max=99  (when it stays open)
//   Cache-Control: public, max-age=30, stale-if-error=86400
//   Date: Thu, 17 Dec 2026 18:00:00 GMT
//   ETag: "0123456789abcdef"       (when the answer has one)
// The first four are the bytes the service has always sent; the caching
// fields follow them.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "tools/rates/answers/http_answer.h"

namespace rates {

// What each kind of answer tells caches.
inline constexpr std::string_view kNoStore = "no-store";
inline constexpr std::string_view kCurrentCaching = "public, max-age=30, stale-if-error=86400";
inline constexpr std::string_view kSettledCaching =
    "public, max-age=86400, stale-while-revalidate=3600, stale-if-error=604800";
inline constexpr std::string_view kPageCaching = "public, max-age=300";

// The Cache-Control value of an answer: its freshness's, but no-store for
// every status other than 200 and 304.
std::string_view CacheControlOf(Freshness freshness, int status);

struct ReplyHead {
    int status = 200;
    std::size_t contentLength = 0;
    std::string_view contentType;
    // Whether the connection stays open after the reply, for how long idle,
    // for how many more requests, and whether the client spoke HTTP/1.0
    // (which keeps a connection only when told so).
    bool keepOpen = false;
    std::chrono::seconds idleTime{0};
    std::size_t requestsLeft = 0;
    bool http10 = false;
    std::string_view cacheControl = kNoStore;
    // IMF-fixdate (http_date.h).
    std::string_view date;
    // Quotes included; none when empty.
    std::string_view etag;
};

// The reason phrase of the statuses the service sends ("OK", "Not Found").
std::string_view ReasonPhrase(int status);

// Writes the head, the empty line that ends it included, into `out`, which
// it clears first.
void FormatReplyHead(const ReplyHead& head, std::string& out);

}  // namespace rates
