// Test support: a text with every occurrence of one piece replaced, for
// copies of fixtures with a day moved or a figure made wrong.
#pragma once

#include <string>

namespace rates::testing_support {

// `text` with every `from` made `to`.
inline std::string ReplacedAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace rates::testing_support
