/*
 * Decodes the two single-byte sets whole through a TextWriter sized to the byte count, since each
 * byte gives exactly one code unit.
 */
#include "platform/rtl/charset_unicode.h"
#include "platform/rtl/text_writer.h"

namespace rtl {

std::u16string DecodeAscii(std::string_view bytes) {
    std::u16string text;
    TextWriter out(text, bytes.size(), bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        out.Put(value < 0x80 ? value : kReplacementChar);
    }
    out.Finish();
    return text;
}

std::u16string DecodeLatin1(std::string_view bytes) {
    std::u16string text;
    TextWriter out(text, bytes.size(), bytes.size());
    out.PutBytes(bytes);
    out.Finish();
    return text;
}

}  // namespace rtl
