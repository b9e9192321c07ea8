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
        case CharsetDecoder::kSystem: {
            std::optional<std::u16string> text = SystemDecode(bytes, charset);
            return text ? std::move(*text) : DecodeLatin1(bytes);
        }
        case CharsetDecoder::kGb18030: {
            std::optional<std::u16string> text = DecodeGb18030(bytes, charset);
            return text ? std::move(*text) : DecodeLatin1(bytes);
        }
        case CharsetDecoder::kLatin1:
            return DecodeLatin1(bytes);
        case CharsetDecoder::kAscii:
            return DecodeAscii(bytes);
        case CharsetDecoder::kUtf8:
            return Utf8ToUtf16(bytes);
        case CharsetDecoder::kUtf7:
            return DecodeUtf7(bytes);
        case CharsetDecoder::kUtf16:
            return DecodeUtf16(bytes, ByteOrder::kFromMark);
        case CharsetDecoder::kUtf16Le:
            return DecodeUtf16(bytes, ByteOrder::kLittleEndian);
        case CharsetDecoder::kUtf16Be:
            return DecodeUtf16(bytes, ByteOrder::kBigEndian);
        case CharsetDecoder::kUtf32:
            return DecodeUtf32(bytes, ByteOrder::kFromMark);
        case CharsetDecoder::kUtf32Le:
            return DecodeUtf32(bytes, ByteOrder::kLittleEndian);
        case CharsetDecoder::kUtf32Be:
            return DecodeUtf32(bytes, ByteOrder::kBigEndian);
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
    if (charset == nullptr)
        return false;
    const bool needsSystem =
        charset->decoder == CharsetDecoder::kSystem || charset->decoder == CharsetDecoder::kGb18030;
    return !needsSystem || SystemCanDecode(*charset);
}

}  // namespace rtl
