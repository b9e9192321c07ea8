// Readable failure messages for UTF-16 test texts: printable ASCII as it is,
// every other code unit as \uXXXX.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

namespace rtl_test {

inline std::string Printable(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out.append(escape);
        }
    }
    return out;
}

}  // namespace rtl_test
