// The decoders of our own: the Unicode encoding forms, US-ASCII and
// ISO-8859-1. They never fail; what cannot be read becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

enum class ByteOrder { LittleEndian, BigEndian, FromMark };

inline constexpr char16_t kReplacementChar = u'\uFFFD';

// FromMark reads the order from a byte-order mark and takes big-endian when
// there is none. A mark is decoded like any other character, as U+FEFF. An
// unpaired surrogate and a trailing partial code unit each become U+FFFD.
std::u16string DecodeUtf16(std::string_view bytes, ByteOrder order);

// Likewise for UTF-32; a value that is a surrogate or lies above U+10FFFF
// becomes U+FFFD.
std::u16string DecodeUtf32(std::string_view bytes, ByteOrder order);

// RFC 2152. A byte above 0x7F, a shift that ends with a partial or non-zero
// remainder and an unpaired surrogate each become U+FFFD.
std::u16string DecodeUtf7(std::string_view bytes);

// Bytes above 0x7F become U+FFFD.
std::u16string DecodeAscii(std::string_view bytes);

// Each byte becomes the character with the same number.
std::u16string DecodeLatin1(std::string_view bytes);

}  // namespace rtl
