/*
 * Decodes UTF-16 and UTF-32 into UTF-16 code units in one pass over whole code units. The byte
 * order comes from the argument, or for FromMark from a little-endian mark at the start. A mark is
 * not removed. Bad units and a trailing partial unit each add one U+FFFD, and decoding continues.
 */
#include "platform/rtl/charset_unicode.h"
#include "platform/rtl/surrogates.h"

namespace rtl {

namespace {

// The cast through unsigned char stops bytes above 0x7F from sign-extending before they are
// shifted.
unsigned char ByteAt(std::string_view bytes, size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// Example: the bytes 0x12 0x34 give 0x1234 as big-endian and 0x3412 as little-endian.
char16_t Unit16At(std::string_view bytes, size_t unit, bool bigEndian) {
    const unsigned first = ByteAt(bytes, unit * 2);
    const unsigned second = ByteAt(bytes, unit * 2 + 1);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
}

// Example: the little-endian bytes FF FE 00 00 are read as indexes 3, 2, 1, 0, which gives
// 0x0000FEFF.
char32_t Unit32At(std::string_view bytes, size_t unit, bool bigEndian) {
    char32_t value = 0;
    for (size_t k = 0; k < 4; ++k) {
        const size_t index = unit * 4 + (bigEndian ? k : 3 - k);
        value = (value << 8) | ByteAt(bytes, index);
    }
    return value;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::u16string DecodeUtf16(std::string_view bytes, ByteOrder order) {
    // FromMark reads big-endian unless the text starts with FF FE, so both a FE FF mark and no
    // mark give big-endian.
    const bool bigEndian = order == ByteOrder::BigEndian ||
                           (order == ByteOrder::FromMark && !StartsWith(bytes, "\xFF\xFE"));
    const size_t units = bytes.size() / 2;
    std::u16string out;
    out.reserve(units + 1);
    for (size_t i = 0; i < units; ++i) {
        const char16_t unit = Unit16At(bytes, i, bigEndian);
        // A high surrogate is kept only when a low one follows it, and the pair consumes both
        // units. A lone surrogate of either kind gives one U+FFFD.
        if (IsHighSurrogate(unit) && i + 1 < units &&
            IsLowSurrogate(Unit16At(bytes, i + 1, bigEndian))) {
            out.push_back(unit);
            out.push_back(Unit16At(bytes, ++i, bigEndian));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            out.push_back(kReplacementChar);
        } else {
            out.push_back(unit);
        }
    }
    if (bytes.size() % 2 != 0) {
        out.push_back(kReplacementChar);
    }
    return out;
}

std::u16string DecodeUtf32(std::string_view bytes, ByteOrder order) {
    using namespace std::string_view_literals;
    // The sv suffix keeps all four bytes. A plain literal would stop at its first NUL and test
    // only FF FE.
    const bool bigEndian = order == ByteOrder::BigEndian ||
                           (order == ByteOrder::FromMark && !StartsWith(bytes, "\xFF\xFE\0\0"sv));
    const size_t units = bytes.size() / 4;
    std::u16string out;
    out.reserve(units + 1);
    for (size_t i = 0; i < units; ++i) {
        const char32_t c = Unit32At(bytes, i, bigEndian);
        if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            out.push_back(kReplacementChar);
        } else if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    if (bytes.size() % 4 != 0) {
        out.push_back(kReplacementChar);
    }
    return out;
}

}  // namespace rtl
