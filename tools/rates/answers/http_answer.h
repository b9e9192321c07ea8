// What the service sends back for one request, before any HTTP library sees it.
#pragma once

#include <string>
#include <string_view>

namespace rates {

inline constexpr std::string_view kJsonContentType = "application/json; charset=utf-8";
inline constexpr std::string_view kHtmlContentType = "text/html; charset=utf-8";

struct HttpAnswer {
    int status = 200;
    std::string contentType;
    std::string body;
};

}  // namespace rates
