#include "platform/rtl/charset_unicode.h"
#include "platform/rtl/text_writer.h"

namespace rtl {

std::u16string DecodeAscii(std::string_view bytes) {
    TextWriter text(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.Put(value < 0x80 ? value : kReplacementChar);
    }
    return text.Finish();
}

std::u16string DecodeLatin1(std::string_view bytes) {
    TextWriter text(bytes.size());
    text.PutBytes(bytes);
    return text.Finish();
}

}  // namespace rtl
