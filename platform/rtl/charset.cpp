#include "platform/rtl/charset.h"

namespace rtl {

std::u16string DecodeText(std::string_view bytes, std::string_view) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
    return text;
}

bool IsSupportedCharset(std::string_view) { return false; }

}  // namespace rtl
