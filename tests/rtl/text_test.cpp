// The runtime's text routines: trimming, replacing, and the UTF-8 bridges
// with their handling of ill-formed input.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/text.h"
#include "tests/rtl/printable.h"

namespace {

// One trimming case: the input and what the trim must leave of it.
struct TrimCase {
    std::u16string text;
    std::u16string trimmed;
};

// gtest prints a failing parameter with this; going through Printable shows the control codes and
// NULs that raw output would hide or cut short.
void PrintTo(const TrimCase& c, std::ostream* out) {
    *out << rtl_test::Printable(c.text);
}

// The cases expect only units from U+0000 to U+0020 to go, and only at the ends: U+00A0, U+3000,
// U+007F and U+FEFF stay, and so does a control code between words. The NUL case passes an
// explicit length of 10, because a constructor without a length would stop at the first NUL.
const TrimCase kTrimCases[] = {
    {u"", u""},
    {u" \t\r\n", u""},
    {u"{}", u"{}"},
    {u"\r\n {\"a\": 1}\t \r\n", u"{\"a\": 1}"},
    {std::u16string(u"\0\x01\x1F x y \x20\0", 10), u"x y"},
    {u"\u00A0x\u00A0", u"\u00A0x\u00A0"},
    {u"\u3000x\u3000", u"\u3000x\u3000"},
    {u"\x7F"
     u"x",
     u"\x7F"
     u"x"},
    {u"\uFEFF{} ", u"\uFEFF{}"},
    {u" a \x01 b ", u"a \x01 b"},
};

class TrimControlAndSpace : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimControlAndSpace, RemovesCodesUpToSpaceFromBothEnds) {
    EXPECT_EQ(rtl::TrimControlAndSpace(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimControlAndSpace, testing::ValuesIn(kTrimCases));

// One replacement case: the text, what to find, what to put in its place, and the whole expected
// result.
struct ReplaceCase {
    std::u16string text;
    std::u16string from;
    std::u16string to;
    std::u16string result;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << rtl_test::Printable(c.text) << " / " << rtl_test::Printable(c.from) << " -> "
         << rtl_test::Printable(c.to);
}

// Matching is case-sensitive and consumes each match. For example, "aaa" with "aa" becomes "ba",
// because the match at 0 uses up two units and the third "a" has no partner. "abab" becomes
// "abababab" only if inserted text is never searched again. An empty search text, or one longer
// than the text, changes nothing.
const ReplaceCase kReplaceCases[] = {
    {u"\"amount\":100", u"amount", u"", u"\"\":100"},
    {u"\"currency\":0.1613", u"currency", u" ", u"\" \":0.1613"},
    {u"date2015-04-22", u"date", u"数据参考时间:", u"数据参考时间:2015-04-22"},
    {u"Amount amount AMOUNT", u"amount", u"", u"Amount  AMOUNT"},
    {u"amountamount", u"amount", u"", u""},
    {u"aaa", u"aa", u"b", u"ba"},
    {u"abab", u"ab", u"abab", u"abababab"},
    {u"convertedamount", u"amount", u"", u"converted"},
    {u"no match", u"x", u"y", u"no match"},
    {u"", u"x", u"y", u""},
    {u"abc", u"", u"z", u"abc"},
    {u"a\"b\"", u"\"", u"", u"ab"},
    {u"ab", u"abc", u"", u"ab"},
};

class ReplaceAll : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAll, ReplacesLeftToRightWithoutOverlap) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(rtl::ReplaceAll(c.text, c.from, c.to), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAll, testing::ValuesIn(kReplaceCases));

struct Utf8Case {
    std::string utf8;
    std::u16string utf16;
};

// Only the UTF-16 side is printed; the UTF-8 side holds raw bytes.
void PrintTo(const Utf8Case& c, std::ostream* out) {
    *out << rtl_test::Printable(c.utf16);
}

// The replacement unit the ill-formed UTF-8 table expects in place of bad input.
constexpr char16_t kBad = u'\uFFFD';

// Well-formed: each way gives the other.
const Utf8Case kWellFormed[] = {
    {"", u""},
    {"plain ASCII", u"plain ASCII"},
    {std::string("nul\0in", 6), std::u16string(u"nul\0in", 6)},
    {"\xC3\xA9", u"\u00e9"},
    {"\xE4\xBA\xBA\xE6\xB0\x91\xE5\xB8\x81", u"人民币"},
    {"\xEF\xBB\xBF", u"\uFEFF"},
    {"\xF0\x9F\x98\x80", u"\U0001F600"},
    {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80", u"\u007F\u0080\u07FF\u0800"},
};

class Utf8WellFormed : public testing::TestWithParam<Utf8Case> {};

// Both directions must reproduce the other side exactly, so an embedded NUL or a U+FEFF at the
// start must survive as characters.
TEST_P(Utf8WellFormed, ConvertsBothWays) {
    EXPECT_EQ(rtl::Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(rtl::Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8WellFormed, testing::ValuesIn(kWellFormed));

// Ill-formed UTF-8: one U+FFFD for each maximal bad subsequence.
const Utf8Case kMalformedUtf8[] = {
    {"\x80", {kBad}},
    {"a\xBF"
     "b",
     {u'a', kBad, u'b'}},
    {"\xC0\xAF", {kBad, kBad}},
    {"\xC1\xBF", {kBad, kBad}},
    {"\xE0\x80\x80", {kBad, kBad, kBad}},
    {"\xED\xA0\x80", {kBad, kBad, kBad}},
    {"\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
    {"\xF5\x80", {kBad, kBad}},
    {"\xFF\xFE", {kBad, kBad}},
    {"\xE4\xBD", {kBad}},
    {"\xE4\xBD"
     "A",
     {kBad, u'A'}},
    {"\xF0\x9F\x98", {kBad}},
    {"\xF0\x9F\x98"
     "\xF0\x9F\x98\x80",
     {kBad, 0xD83D, 0xDE00}},
    {"\xC3", {kBad}},
    {"\xC3\xC3\xA9", {kBad, 0x00E9}},
};

class Utf8Malformed : public testing::TestWithParam<Utf8Case> {};

// Only decoding is checked: the expected text holds U+FFFD, which would not encode back to the bad
// bytes.
TEST_P(Utf8Malformed, BecomesReplacementCharacters) {
    EXPECT_EQ(rtl::Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Malformed, testing::ValuesIn(kMalformedUtf8));

// Unpaired surrogates: each becomes U+FFFD.
const Utf8Case kUnpairedSurrogates[] = {
    {"\xEF\xBF\xBD", {0xD800}},
    {"\xEF\xBF\xBD", {0xDC00}},
    {"\xEF\xBF\xBD"
     "a",
     {0xDBFF, u'a'}},
    {"\xEF\xBF\xBD\xEF\xBF\xBD", {0xDC00, 0xD800}},
    {"\xEF\xBF\xBD\xF0\x9F\x98\x80", {0xD800, 0xD83D, 0xDE00}},
};

class Utf16Unpaired : public testing::TestWithParam<Utf8Case> {};

// Only encoding is checked: the UTF-8 side decodes to U+FFFD, not back to the lone surrogate.
TEST_P(Utf16Unpaired, BecomesReplacementCharacter) {
    EXPECT_EQ(rtl::Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16Unpaired, testing::ValuesIn(kUnpairedSurrogates));

// Long texts: runs of ASCII of every length around the eight bytes read at a
// time, each followed by a character of two, three or four bytes or by a bad
// byte, far past the block the text is gathered in and past the size from
// which it is mapped in large pages.
TEST(Utf8LongText, EveryRunAndCharacterKeepsItsPlace) {
    // i % 4 picks from both arrays, so their orders must match; the last entry pairs a single bad
    // byte with the U+FFFD it must become.
    const std::string characters[] = {"\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xFF"};
    const std::u16string units[] = {u"\u00E9", u"\u4E2D", u"\U0001F600", u"\uFFFD"};
    std::string utf8;
    std::u16string utf16;
    // Run lengths cycle from 0 to 18 and letters from a to z until the UTF-8 side reaches 5 MiB.
    // Since 19 and 4 share no factor, every run length meets every kind of character.
    for (std::size_t i = 0; utf8.size() < 5 * 1024 * 1024; ++i) {
        const std::size_t run = i % 19;
        utf8.append(run, static_cast<char>('a' + i % 26));
        utf16.append(run, static_cast<char16_t>(u'a' + i % 26));
        utf8 += characters[i % 4];
        utf16 += units[i % 4];
    }
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing two texts of several
    // megabytes.
    EXPECT_TRUE(rtl::Utf8ToUtf16(utf8) == utf16);
}

}  // namespace
