// Finding a set by name: IANA names and aliases in any letter case, and the
// one-character-per-byte reading when no convertible set has that name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/rtl/charset.h"

namespace {

// One lookup: the name handed to DecodeText, the bytes to decode, and the text expected back.
struct NameCase {
    std::string_view name;
    std::string_view bytes;
    std::u16string_view text;
};

// The names vary in case and carry blanks, tabs and quotes of either kind. Under the ASCII aliases
// the byte 0xE9 comes back as U+FFFD, while under the Latin-1 aliases the same byte reads as é.
TEST(CharsetNames, MatchesAliasesIgnoringCaseBlanksAndQuotes) {
    constexpr NameCase kCases[] = {
        {"utf-8", "\xE4\xB8\xAD", u"中"},
        {" \t\"UTF-8\" ", "\xE4\xB8\xAD", u"中"},
        {"'csutf8'", "\xE4\xB8\xAD", u"中"},
        {"LATIN1", "\xE9", u"é"},
        {"l1", "\xE9", u"é"},
        {"ibm819", "\xE9", u"é"},
        {"ISO_8859-1:1987", "\xE9", u"é"},
        {"ANSI_X3.4-1968", "a\xE9", u"a\uFFFD"},
        {"iso-ir-6", "a\xE9", u"a\uFFFD"},
        {"US", "a\xE9", u"a\uFFFD"},
        {"Cp367", "a\xE9", u"a\uFFFD"},
        {"iso646-us", "a\xE9", u"a\uFFFD"},
        {"ascii", "a\xE9", u"a\uFFFD"},
        {"utf-16le", std::string_view("A\0", 2), u"A"},
        {"unicode-1-1-utf-7", "+ZeU-", u"日"},
        {"ms_kanji", "\x93\xFA", u"日"},
        {"CSSHIFTJIS", "\x93\xFA", u"日"},
        {"windows-31j", "\x93\xFA", u"日"},
        {"cp936", "\xD6\xD0", u"中"},
        {"Windows-936", "\xD6\xD0", u"中"},
        {"csGB2312", "\xD6\xD0", u"中"},
        {"euc-cn", "\xD6\xD0", u"中"},
        {"csbig5", "\xA4\xA4", u"中"},
        {"Extended_UNIX_Code_Packed_Format_for_Japanese", "\xC6\xFC", u"日"},
        {"cseucpkdfmtjapanese", "\xC6\xFC", u"日"},
        {"cseuckr", "\xC7\xD1", u"한"},
        {"cskoi8r", "\xF0", u"П"},
        {"Latin-9", "\xA4", u"€"},
        {"cyrillic", "\xBF", u"П"},
        {"cswindows1251", "\xCF", u"П"},
        {"IBM866", "\x8F", u"П"},
    };
    for (const NameCase& c : kCases) {
        // Makes a failing expectation report which name it was checking.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rtl::DecodeText(c.bytes, c.name), c.text);
    }
}

TEST(CharsetNames, GivesOneCharacterPerByteWithoutAKnownName) {
    std::string bytes;
    std::u16string text;
    // Builds all 256 byte values, each paired with the code point of the same number, 0 through
    // 255.
    for (int byte = 0; byte < 256; ++byte) {
        bytes.push_back(static_cast<char>(byte));
        text.push_back(static_cast<char16_t>(byte));
    }
    for (const std::string_view name :
         {"", "  ", "\"\"", "x-klingon", "utf-9", "UTF-8;", "UTF 8"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rtl::DecodeText(bytes, name), text);
        EXPECT_FALSE(rtl::IsSupportedCharset(name));
    }
}

TEST(CharsetNames, ReportsTheSetsItCanConvert) {
    for (const std::string_view name :
         {"UTF-8", "UTF-16", "utf-16be", "UTF-32", "UTF-7", "us-ascii", "ISO-8859-1", "GBK",
          "Shift_JIS", "EUC-JP", "koi8-r"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(rtl::IsSupportedCharset(name));
    }
}

// Windows has no code page for ISO-8859-16; a known set that the system cannot
// convert reads like an unknown one.
TEST(CharsetNames, ReadsAKnownSetTheSystemCannotConvertOneCharacterPerByte) {
    // The expected text depends on the system. When it can convert the set, 0xA4 is €; otherwise
    // the byte becomes U+00A4.
    const std::u16string expected = rtl::IsSupportedCharset("ISO-8859-16") ? u"€" : u"\u00A4";
    EXPECT_EQ(rtl::DecodeText("\xA4", "ISO-8859-16"), expected);
}

}  // namespace
