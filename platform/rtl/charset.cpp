/*
 * Resolves a character-set name through FindCharset and dispatches on the set's decoder kind.
 * DecodeWith decodes whole texts, PieceByPieceDecoder builds decoders for the three sets that take
 * one code unit per byte, and IsSupportedCharset answers whether a set can really be converted.
 * Whole-text paths that cannot decode fall back to Latin-1, so DecodeText always returns text.
 * Latin1Decoder and AsciiDecoder wrap a TextWriter: Feed writes each piece into it and Finish
 * closes it, which matches what DecodeLatin1 and DecodeAscii do for the whole text.
 */
#include "platform/rtl/charset.h"

#include "platform/rtl/charset_gb18030.h"
#include "platform/rtl/charset_system.h"
#include "platform/rtl/charset_table.h"
#include "platform/rtl/charset_unicode.h"
#include "platform/rtl/text.h"
#include "platform/rtl/text_writer.h"

namespace rtl {

namespace {

// Each byte as the character of the same number.
class Latin1Decoder final : public TextDecoder {
  public:
    // room and most are passed on unchanged to the TextWriter.
    Latin1Decoder(std::u16string& text, std::size_t room, std::size_t most)
        : out_(text, room, most) {}
    void Feed(std::string_view bytes) override { out_.PutBytes(bytes); }
    void Finish() override { out_.Finish(); }

  private:
    TextWriter out_;
};

// Bytes above 0x7F as U+FFFD.
class AsciiDecoder final : public TextDecoder {
  public:
    AsciiDecoder(std::u16string& text, std::size_t room, std::size_t most)
        : out_(text, room, most) {}
    void Feed(std::string_view bytes) override {
        for (const char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            // This is the same mapping as DecodeAscii, so feeding pieces gives the same text as
            // decoding the whole.
            out_.Put(value < 0x80 ? value : kReplacementChar);
        }
    }
    void Finish() override { out_.Finish(); }

  private:
    TextWriter out_;
};

std::u16string DecodeWith(std::string_view bytes, const Charset& charset) {
    switch (charset.decoder) {
        case CharsetDecoder::System: {
            // SystemDecode and DecodeGb18030 give nothing when the system cannot convert the set,
            // and Latin-1 then stands in for it.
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
            // FromMark lets a byte-order mark choose the order.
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
    // Reached only when decoder holds a value outside the listed enumerators; it falls back the
    // same way as the other cases.
    return DecodeLatin1(bytes);
}

}  // namespace

std::u16string DecodeText(std::string_view bytes, std::string_view charsetName) {
    const Charset* charset = FindCharset(charsetName);
    // An unknown name decodes as Latin-1 rather than failing.
    return charset ? DecodeWith(bytes, *charset) : DecodeLatin1(bytes);
}

std::unique_ptr<TextDecoder> PieceByPieceDecoder(std::string_view charsetName, std::u16string& text,
                                                 std::size_t room, std::size_t most) {
    const Charset* charset = FindCharset(charsetName);
    // Unlike DecodeText, an unknown name gives nullptr here, so a null result covers both an
    // unknown name and a set that is decoded only whole.
    if (charset == nullptr) {
        return nullptr;
    }
    switch (charset->decoder) {
        case CharsetDecoder::Latin1:
            return std::make_unique<Latin1Decoder>(text, room, most);
        case CharsetDecoder::Ascii:
            return std::make_unique<AsciiDecoder>(text, room, most);
        case CharsetDecoder::Utf8:
            return std::make_unique<Utf8Decoder>(text, room, most);
        case CharsetDecoder::System:
        case CharsetDecoder::Gb18030:
        case CharsetDecoder::Utf7:
        case CharsetDecoder::Utf16:
        case CharsetDecoder::Utf16Le:
        case CharsetDecoder::Utf16Be:
        case CharsetDecoder::Utf32:
        case CharsetDecoder::Utf32Le:
        case CharsetDecoder::Utf32Be:
            // These sets are decoded only whole, through DecodeText.
            return nullptr;
    }
    return nullptr;
}

bool IsSupportedCharset(std::string_view charsetName) {
    const Charset* charset = FindCharset(charsetName);
    if (charset == nullptr) {
        return false;
    }
    // Only these two kinds depend on the system; Gb18030 does because its two-byte codes come from
    // the system's GBK. Every other set is supported as soon as its name is found.
    const bool needsSystem =
        charset->decoder == CharsetDecoder::System || charset->decoder == CharsetDecoder::Gb18030;
    return !needsSystem || SystemCanDecode(*charset);
}

}  // namespace rtl
