// The query of a request target, taken apart by hand so that a parameter
// given twice is seen, and nothing is lost or guessed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rates {

struct QueryParameter {
    std::string name;
    std::string value;
};

// Splits "a=1&b=2" at '&' and at the first '=' of each piece, and decodes
// %XX escapes in names and values; '+' stays '+'. Empty pieces are skipped,
// a piece without '=' has an empty value. Nothing for a '%' that does not
// start two hexadecimal digits.
std::optional<std::vector<QueryParameter>> SplitQuery(std::string_view query);

// The query of a request target: what follows the first '?', up to a '#'.
std::string_view QueryOf(std::string_view target);

}  // namespace rates
