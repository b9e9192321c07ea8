// What the service sends back for one request, before any HTTP library sees it.
#pragma once

#include <string>
#include <string_view>

namespace rates {

inline constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";
inline constexpr std::string_view kHtmlContentType = "text/html; charset=utf-8";

// How long a cache may keep an answer, the same on every instance.
enum class Freshness {
    // Kept by no cache: errors, the health check, anything that may differ
    // from one instance or one moment to the next.
    NoStore,
    // Rates of the newest day: a new day replaces them within the minute.
    Current,
    // Rates of a day that later days no longer move; only a source filled in
    // for that day could still change them.
    Settled,
    // The update page, which changes when an instance starts with a newer
    // version to name.
    Page,
};

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
    Freshness freshness = Freshness::NoStore;
};

}  // namespace rates
