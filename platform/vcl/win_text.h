// Bridges between the library's UTF-16 texts and the wide strings of Win32.
// On Windows both are 16-bit code units, so the copies keep every unit.
#pragma once

#include <string>
#include <string_view>

namespace vcl {

inline std::wstring ToWide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

inline std::u16string FromWide(std::wstring_view text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace vcl
