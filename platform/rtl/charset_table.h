// The character sets that DecodeText knows, each under its IANA names and
// aliases, with what decodes it: a routine of our own, or the system's
// conversion (an iconv name on POSIX, a code page on Windows).
#pragma once

#include <string_view>

namespace rtl {

enum class CharsetDecoder {
    kSystem,
    kGb18030,  // a decoder of our own, with the two-byte codes from the system's GBK
    kLatin1,
    kAscii,
    kUtf8,
    kUtf7,
    kUtf16,  // byte order from a byte-order mark, big-endian without one
    kUtf16Le,
    kUtf16Be,
    kUtf32,  // likewise
    kUtf32Le,
    kUtf32Be,
};

struct Charset {
    CharsetDecoder decoder;
    std::string_view iconvName;  // for kSystem and kGb18030 on POSIX
    unsigned codePage;           // for them on Windows; 0 where none exists
    std::string_view names;      // the IANA name and its aliases, blank-separated
};

// The set that `name` denotes, ignoring letter case and any blanks or quotes
// around it; nullptr when no set has that name.
const Charset* FindCharset(std::string_view name);

}  // namespace rtl
