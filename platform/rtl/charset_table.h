// The character sets that DecodeText knows, each under its IANA names and
// aliases, with what decodes it: a routine of our own, or the system's
// conversion (an iconv name on POSIX, a code page on Windows).
#pragma once

#include <string_view>

namespace rtl {

enum class CharsetDecoder {
    System,
    Gb18030,  // a decoder of our own, with the two-byte codes from the system's GBK
    Latin1,
    Ascii,
    Utf8,
    Utf7,
    Utf16,  // byte order from a byte-order mark, big-endian without one
    Utf16Le,
    Utf16Be,
    Utf32,  // likewise
    Utf32Le,
    Utf32Be,
};

struct Charset {
    CharsetDecoder decoder;
    std::string_view iconvName;  // for System and Gb18030 on POSIX
    unsigned codePage;           // for them on Windows; 0 where none exists
    std::string_view names;      // the IANA name and its aliases, blank-separated
};

// The set that `name` denotes, ignoring letter case and any blanks or quotes
// around it; nullptr when no set has that name.
const Charset* FindCharset(std::string_view name);

}  // namespace rtl
