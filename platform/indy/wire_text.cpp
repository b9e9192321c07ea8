/*
 * Converts UTF-16 text to request bytes one code unit at a time: controls become percent escapes,
 * other ASCII passes through, and every higher unit becomes "?".
 */
#include "platform/indy/wire_text.h"

namespace indy {

namespace {

bool IsControl(char16_t unit) {
    return unit <= 0x1F || unit == 0x7F;
}

}  // namespace

std::string WireBytes(std::u16string_view text) {
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text) {
        if (IsControl(unit)) {
            bytes.push_back('%');
            // A control unit is at most 0x7F, so unit >> 4 is at most 7 and both indexes stay in
            // the table; LF (0x0A) gives "%0A".
            bytes.push_back(kHexDigits[unit >> 4]);
            bytes.push_back(kHexDigits[unit & 0xF]);
        } else if (unit <= 0x7F) {
            bytes.push_back(static_cast<char>(unit));
        } else {
            bytes.push_back('?');
        }
    }
    return bytes;
}

}  // namespace indy
