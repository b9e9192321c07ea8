// Writing JSON strings; the service's numbers are written by decimal_text.
#pragma once

#include <string>
#include <string_view>

namespace rates {

// Appends `text` as a JSON string: quotes, backslashes and control
// characters escaped, other bytes (UTF-8) as they are.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace rates
