#include "platform/rtl/charset.h"

#include "platform/rtl/charset_gb18030.h"
#include "platform/rtl/charset_system.h"
#include "platform/rtl/charset_table.h"
#include "platform/rtl/charset_unicode.h"
#include "platform/rtl/text.h"

namespace rtl {

namespace {

std::u16string DecodeWith(std::string_view bytes, const Charset& charset) {
    switch (charset.decoder) {
        case CharsetDecoder::System: {
            std::optional<std::u16string> text = SystemDecode(bytes, charset);
            return text ? std::move(*text) : DecodeLatin1(bytes);
        }
        case CharsetDecoder::Gb18030: {
            std::optional<std::u16string> text = DecodeGb18030(bytes, charset);
            return text ? std::move(*text) : DecodeLatin1(bytes);
        }
        case CharsetDecoder::Latin1:
            return DecodeLatin1(bytes);
        case CharsetDecoder::Ascii:
            return DecodeAscii(bytes);
        case CharsetDecoder::Utf8:
            return Utf8ToUtf16(bytes);
        case CharsetDecoder::Utf7:
            return DecodeUtf7(bytes);
        case CharsetDecoder::Utf16:
            return DecodeUtf16(bytes, ByteOrder::FromMark);
        case CharsetDecoder::Utf16Le:
            return DecodeUtf16(bytes, ByteOrder::LittleEndian);
        case CharsetDecoder::Utf16Be:
            return DecodeUtf16(bytes, ByteOrder::BigEndian);
        case CharsetDecoder::Utf32:
            return DecodeUtf32(bytes, ByteOrder::FromMark);
        case CharsetDecoder::Utf32Le:
            return DecodeUtf32(bytes, ByteOrder::LittleEndian);
        case CharsetDecoder::Utf32Be:
            return DecodeUtf32(bytes, ByteOrder::BigEndian);
    }
    return DecodeLatin1(bytes);
}

}  // namespace

std::u16string DecodeText(std::string_view bytes, std::string_view charsetName) {
    const Charset* charset = FindCharset(charsetName);
    return charset ? DecodeWith(bytes, *charset) : DecodeLatin1(bytes);
}

bool IsSupportedCharset(std::string_view charsetName) {
    const Charset* charset = FindCharset(charsetName);
    if (charset == nullptr) {
        return false;
    }
    const bool needsSystem =
        charset->decoder == CharsetDecoder::System || charset->decoder == CharsetDecoder::Gb18030;
    return !needsSystem || SystemCanDecode(*charset);
}

}  // namespace rtl
