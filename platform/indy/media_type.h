// The media type of a "Content-Type" value: type, subtype and parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace indy {

struct MediaType {
    std::string type;     // lower case; empty when there is no media type
    std::string subtype;  // lower case
    // Names in lower case; values with their quotes and quoting backslashes removed.
    std::vector<std::pair<std::string, std::string>> parameters;

    // The first parameter of that name.
    std::optional<std::string_view> Parameter(std::string_view name) const;
    bool Is(std::string_view fullType) const;  // such as "text/html"
};

// "type/subtype; name=value; name="quoted value"". Malformed parts are read
// as far as they make sense; nothing fails.
MediaType ParseMediaType(std::string_view contentType);

}  // namespace indy
