// UCS-4 (UTF-32) text in any of the four byte orders that XML's detection of
// encodings knows. The character-set layer of the runtime does not convert
// UCS-4 on every system, so the client decodes it itself.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace indy {

// For each byte of a four-byte unit, its place in the big-endian form:
// {0, 1, 2, 3} is big-endian ("1234"), {3, 2, 1, 0} little-endian ("4321").
using Ucs4Order = std::array<int, 4>;
inline constexpr Ucs4Order kUcs4BigEndian{0, 1, 2, 3};
inline constexpr Ucs4Order kUcs4LittleEndian{3, 2, 1, 0};
inline constexpr Ucs4Order kUcs4Order2143{1, 0, 3, 2};
inline constexpr Ucs4Order kUcs4Order3412{2, 3, 0, 1};

// A unit above U+10FFFF or in the surrogate range, and an incomplete last
// unit, become U+FFFD.
std::u16string DecodeUcs4(std::string_view bytes, const Ucs4Order& order);

}  // namespace indy
