/*
 * Maps a charset name to its entry in kCharsets, which gives the decoder, the iconv name and the
 * code page for that set. FindCharset strips blanks and quotes from the name. It then scans the
 * list in order and returns the first entry whose blank-separated names contain the trimmed name,
 * compared ASCII case-insensitively. The entries are constexpr with static storage, so the
 * returned pointer stays valid for the whole program.
 */
#include "platform/rtl/charset_table.h"

#include <array>

namespace rtl {

namespace {

using enum CharsetDecoder;

// Where Windows and the IANA definition disagree on a byte, the POSIX side
// follows Windows, so that both builds read a reply alike: Shift_JIS keeps
// 0x5C and 0x7E as "\" and "~" (CP932), and GB2312, EUC-KR and Big5 are read
// as their Windows supersets (GBK, UHC, CP950), which is what servers that
// send those names produce.
constexpr std::array kCharsets{
    Charset{Utf8, "", 0, "UTF-8 csUTF8"},
    Charset{Utf16, "", 0, "UTF-16 csUTF16"},
    Charset{Utf16Le, "", 0, "UTF-16LE csUTF16LE"},
    Charset{Utf16Be, "", 0, "UTF-16BE csUTF16BE"},
    Charset{Utf32, "", 0, "UTF-32 csUTF32"},
    Charset{Utf32Le, "", 0, "UTF-32LE csUTF32LE"},
    Charset{Utf32Be, "", 0, "UTF-32BE csUTF32BE"},
    Charset{Utf7, "", 0, "UTF-7 csUTF7 UNICODE-1-1-UTF-7 csUnicode11UTF7"},
    Charset{Ascii, "", 0,
            "US-ASCII ANSI_X3.4-1968 iso-ir-6 ANSI_X3.4-1986 ISO_646.irv:1991 ISO646-US ASCII us "
            "IBM367 cp367 csASCII"},
    Charset{Latin1, "", 0,
            "ISO-8859-1 ISO_8859-1:1987 iso-ir-100 ISO_8859-1 latin1 l1 IBM819 CP819 csISOLatin1"},
    Charset{System, "ISO-8859-2", 28592,
            "ISO-8859-2 ISO_8859-2:1987 iso-ir-101 ISO_8859-2 latin2 l2 csISOLatin2"},
    Charset{System, "ISO-8859-3", 28593,
            "ISO-8859-3 ISO_8859-3:1988 iso-ir-109 ISO_8859-3 latin3 l3 csISOLatin3"},
    Charset{System, "ISO-8859-4", 28594,
            "ISO-8859-4 ISO_8859-4:1988 iso-ir-110 ISO_8859-4 latin4 l4 csISOLatin4"},
    Charset{System, "ISO-8859-5", 28595,
            "ISO-8859-5 ISO_8859-5:1988 iso-ir-144 ISO_8859-5 cyrillic csISOLatinCyrillic"},
    Charset{System, "ISO-8859-6", 28596,
            "ISO-8859-6 ISO_8859-6:1987 iso-ir-127 ISO_8859-6 ECMA-114 ASMO-708 arabic "
            "csISOLatinArabic"},
    Charset{System, "ISO-8859-7", 28597,
            "ISO-8859-7 ISO_8859-7:1987 iso-ir-126 ISO_8859-7 ELOT_928 ECMA-118 greek greek8 "
            "csISOLatinGreek"},
    Charset{System, "ISO-8859-8", 28598,
            "ISO-8859-8 ISO_8859-8:1988 iso-ir-138 ISO_8859-8 hebrew csISOLatinHebrew"},
    Charset{System, "ISO-8859-9", 28599,
            "ISO-8859-9 ISO_8859-9:1989 iso-ir-148 ISO_8859-9 latin5 l5 csISOLatin5"},
    Charset{System, "ISO-8859-10", 0,
            "ISO-8859-10 iso-ir-157 l6 ISO_8859-10:1992 csISOLatin6 latin6"},
    Charset{System, "ISO-8859-13", 28603, "ISO-8859-13 csISO885913"},
    Charset{System, "ISO-8859-14", 0,
            "ISO-8859-14 iso-ir-199 ISO_8859-14:1998 ISO_8859-14 latin8 iso-celtic l8 "
            "csISO885914"},
    Charset{System, "ISO-8859-15", 28605, "ISO-8859-15 ISO_8859-15 Latin-9 csISO885915"},
    Charset{System, "ISO-8859-16", 0,
            "ISO-8859-16 iso-ir-226 ISO_8859-16:2001 ISO_8859-16 latin10 l10 csISO885916"},
    Charset{System, "CP1250", 1250, "windows-1250 cswindows1250"},
    Charset{System, "CP1251", 1251, "windows-1251 cswindows1251"},
    Charset{System, "CP1252", 1252, "windows-1252 cswindows1252"},
    Charset{System, "CP1253", 1253, "windows-1253 cswindows1253"},
    Charset{System, "CP1254", 1254, "windows-1254 cswindows1254"},
    Charset{System, "CP1255", 1255, "windows-1255 cswindows1255"},
    Charset{System, "CP1256", 1256, "windows-1256 cswindows1256"},
    Charset{System, "CP1257", 1257, "windows-1257 cswindows1257"},
    Charset{System, "CP1258", 1258, "windows-1258 cswindows1258"},
    Charset{System, "CP874", 874, "windows-874 cswindows874"},
    Charset{System, "TIS-620", 874, "TIS-620 csTIS620 ISO-8859-11"},
    Charset{System, "KOI8-R", 20866, "KOI8-R csKOI8R"},
    Charset{System, "KOI8-U", 21866, "KOI8-U csKOI8U"},
    Charset{System, "IBM437", 437, "IBM437 cp437 437 csPC8CodePage437"},
    Charset{System, "IBM850", 850, "IBM850 cp850 850 csPC850Multilingual"},
    Charset{System, "IBM852", 852, "IBM852 cp852 852 csPCp852"},
    Charset{System, "IBM855", 855, "IBM855 cp855 855 csIBM855"},
    Charset{System, "IBM857", 857, "IBM857 cp857 857 csIBM857"},
    Charset{System, "IBM862", 862, "IBM862 cp862 862 csPC862LatinHebrew"},
    Charset{System, "IBM866", 866, "IBM866 cp866 866 csIBM866"},
    Charset{System, "MACINTOSH", 10000, "macintosh mac csMacintosh"},
    Charset{System, "GBK", 936, "GBK CP936 MS936 windows-936 csGBK"},
    // EUC-CN is not registered, but it is the usual name of this encoding.
    Charset{System, "GBK", 936, "GB2312 csGB2312 EUC-CN"},
    // GB18030 is read alike on every system by a decoder of our own, which
    // takes from GBK the two-byte codes the two sets share.
    Charset{Gb18030, "GBK", 936, "GB18030 csGB18030"},
    Charset{System, "CP950", 950, "Big5 csBig5"},
    Charset{System, "CP932", 932, "Shift_JIS MS_Kanji csShiftJIS"},
    Charset{System, "CP932", 932, "Windows-31J csWindows31J"},
    Charset{System, "EUC-JP", 20932,
            "EUC-JP Extended_UNIX_Code_Packed_Format_for_Japanese csEUCPkdFmtJapanese"},
    Charset{System, "CP949", 949, "EUC-KR csEUCKR"},
};

// Only these six characters are stripped: the four ASCII blanks and both kinds of quote. Any other
// byte, such as a form feed, stays part of the name.
constexpr bool IsBlankOrQuote(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'';
}

// Trims only the two ends, so a blank inside the name survives. Such a name can never match,
// because HasName splits names at blanks. Example: " \"utf-8\"\r\n" becomes utf-8, and a name made
// only of blanks and quotes becomes empty.
std::string_view TrimBlanksAndQuotes(std::string_view name) {
    while (!name.empty() && IsBlankOrQuote(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && IsBlankOrQuote(name.back())) {
        name.remove_suffix(1);
    }
    return name;
}

// Lowercases only A to Z, adding 32 (for example 'A' = 65 becomes 'a' = 97). Every other byte,
// including those above 0x7F, passes through unchanged, so the match never depends on the locale.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Comparing the sizes first keeps the loop inside both views.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// find(' ') ends the current token, or gives npos for the last one, where substr(0, npos) takes
// the rest. Example: for "UTF-8 csUTF8" and "csutf8", the token "UTF-8" fails, the prefix up to
// the blank is dropped, and then "csUTF8" matches.
bool HasName(const Charset& charset, std::string_view name) {
    std::string_view rest = charset.names;
    while (!rest.empty()) {
        const size_t blank = rest.find(' ');
        if (EqualsIgnoringCase(rest.substr(0, blank), name)) {
            return true;
        }
        // The break is needed: at npos, blank + 1 wraps to 0, so remove_prefix would drop nothing
        // and the loop would never end.
        if (blank == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(blank + 1);
    }
    return false;
}

}  // namespace

// An empty name, or one emptied by trimming, returns nullptr before the scan. Otherwise the first
// matching entry wins.
const Charset* FindCharset(std::string_view name) {
    name = TrimBlanksAndQuotes(name);
    if (name.empty()) {
        return nullptr;
    }
    for (const Charset& charset : kCharsets) {
        if (HasName(charset, name)) {
            return &charset;
        }
    }
    return nullptr;
}

}  // namespace rtl
