/*
 * Decodes four-byte units into UTF-16, placing each byte by the order table, and turns
 * out-of-range values, surrogates and a short tail into U+FFFD.
 */
#include "platform/indy/ucs4_text.h"

#include <cstddef>
#include <cstdint>

namespace indy {

std::u16string DecodeUcs4(std::string_view bytes, const Ucs4Order& order) {
    std::u16string text;
    // The +1 leaves room for the U+FFFD of an incomplete last unit; supplementary characters take
    // two code units, so this is only a first estimate.
    text.reserve(bytes.size() / 4 + 1);
    std::size_t at = 0;
    for (; at + 4 <= bytes.size(); at += 4) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[at + i]);
            // order[i] is byte i's place in the big-endian form, so the byte shifts by
            // 8*(3-place): with {3,2,1,0}, byte 0 shifts by 0 and lands in the lowest byte.
            value |= static_cast<std::uint32_t>(byte) << (8 * (3 - order[i]));
        }
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            text.push_back(u'\uFFFD');
        } else if (value >= 0x10000) {
            // A supplementary value becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600,
            // giving 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
            value -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(value));
        }
    }
    if (at < bytes.size()) {
        text.push_back(u'\uFFFD');
    }
    return text;
}

}  // namespace indy
