// Text on its way into the request: one byte per UTF-16 code unit.
#pragma once

#include <string>
#include <string_view>

namespace indy {

// U+0020 to U+007E as the byte of the same value; every code unit above
// U+007F as "?" (so a character outside the Basic Multilingual Plane becomes
// "??"). A control character (U+0000 to U+001F, U+007F) is sent as "%" and
// two upper-case hexadecimal digits: a raw CR or LF in typed text would end
// the request line and let the text add header lines of its own.
std::string WireBytes(std::u16string_view text);

}  // namespace indy
