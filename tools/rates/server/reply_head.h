// The head of every reply the service sends: the status line and four
// header lines at most, always in this order, so that the tool and any
// client see the same bytes whatever the answer:
//   HTTP/1.1 200 OK
//   Connection: close              (when the connection ends after it)
//   Connection: keep-alive         (when it stays open for HTTP/1.0)
//   Content-Length: 178
//   Content-Type: application/json; charset=utf-8
//   Keep-Alive: timeout=5, max=99  (when it stays open)
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace rates {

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
};

// The reason phrase of the statuses the service sends ("OK", "Not Found").
std::string_view ReasonPhrase(int status);

// Writes the head, the empty line that ends it included, into `out`, which
// it clears first.
void FormatReplyHead(const ReplyHead& head, std::string& out);

}  // namespace rates
