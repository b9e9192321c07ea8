// One sample per character set, with the text both builds must read from it:
// iconv natively, the Windows code pages under Wine.
#include <gtest/gtest.h>

#include <string_view>

#include "platform/rtl/charset.h"

namespace {

using namespace std::string_view_literals;

struct SetSample {
    std::string_view charset;
    std::string_view bytes;
    std::u16string_view text;
};

// The samples keep to bytes that iconv and Windows map alike: no 0x5C or 0x7E
// in Shift_JIS, no JIS X 0212 in EUC-JP, nothing in the vendor rows.
constexpr SetSample kSamples[] = {
    {"UTF-8", "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", u"Aé中😀"},
    {"UTF-16LE", "A\0\xE9\0\x2D\x4E\x3D\xD8\x00\xDE"sv, u"Aé中😀"},
    {"UTF-16BE", "\0A\0\xE9\x4E\x2D\xD8\x3D\xDE\x00"sv, u"Aé中😀"},
    {"UTF-16",
     "\xFF\xFE"
     "A\0\x2D\x4E"sv,
     u"\uFEFFA中"},
    {"UTF-16", "\xFE\xFF\0A\x4E\x2D"sv, u"\uFEFFA中"},
    {"UTF-16", "\0A\x4E\x2D"sv, u"A中"},
    {"UTF-32", "\0\0\0A\0\x01\xF6\0"sv, u"A😀"},
    {"UTF-32LE", "A\0\0\0\0\xF6\x01\0"sv, u"A😀"},
    {"UTF-7", "Hi Mom -+Jjo--!", u"Hi Mom -☺-!"},
    {"UTF-7", "A+ImIDkQ.", u"A≢Α."},
    {"UTF-7", "+ZeVnLIqe- 1+-1 +2D3eAA-", u"日本語 1+1 😀"},
    {"US-ASCII", "{\"amount\": 1.5}\r\n", u"{\"amount\": 1.5}\r\n"},
    {"ISO-8859-1",
     "Caf\xE9 \xA3"
     "5 \xB1\xBD \xFF",
     u"Café £5 ±½ ÿ"},
    {"ISO-8859-2",
     "\xA3\xF3"
     "d\xBC \xAF\xF3\xB3\xE6",
     u"Łódź Żółć"},
    {"ISO-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2, \xDC\xD8\xE0 \xF0", u"Привет, мир №"},
    {"ISO-8859-15", "\xA4 \xA6\xA8 \xB4\xB8 \xBC\xBD \xBE", u"€ Šš Žž Œœ Ÿ"},
    {"windows-1250",
     "\xA3\xF3"
     "d\x9F \x8A\x9D"
     "astn\xFD",
     u"Łódź Šťastný"},
    {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 \xB9", u"Привет, мир №"},
    {"windows-1252", "\x80 \x93quotes\x94 \x97 caf\xE9 \x99", u"€ “quotes” — café ™"},
    {"GBK", "\xBB\xE3\xC2\xCA\xA3\xBA\xC8\xCB\xC3\xF1\xB1\xD2\xB6\xD2\xC3\xC0\xD4\xAA",
     u"汇率：人民币兑美元"},
    {"GB2312", "\xD6\xD0\xCE\xC4\xBB\xF5\xB1\xD2", u"中文货币"},
    {"GB18030", "\xD6\xD0\xCE\xC4 \x81\x30\x84\x36\xA2\xE3\x94\x39\xFC\x36", u"中文 ¥€😀"},
    {"Big5",
     "\xA4\xA4\xA4\xE5\xB3"
     "f\xB9\xF4\xB6\xD7\xB2v",
     u"中文貨幣匯率"},
    {"Shift_JIS",
     "\x93\xFA\x96{\x8C\xEA\x83"
     "e\x83L\x83X\x83g \xB6\xC5",
     u"日本語テキスト ｶﾅ"},
    {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8 \x8E\xB6\x8E\xC5",
     u"日本語テキスト ｶﾅ"},
    {"EUC-KR", "\xC7\xD1\xB1\xB9\xBE\xEE \xC8\xAF\xC0\xB2", u"한국어 환율"},
    {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2", u"Привет, мир"},
};

TEST(CharsetSets, DecodesTheSampleOfEachSet) {
    for (const SetSample& sample : kSamples) {
        SCOPED_TRACE(sample.charset);
        EXPECT_TRUE(rtl::IsSupportedCharset(sample.charset));
        EXPECT_EQ(rtl::DecodeText(sample.bytes, sample.charset), sample.text);
    }
}

// windows-1258 holds a letter back to compose it with an accent that may
// follow; a bad byte after it must not overtake it. (Windows reads 0x81 as
// U+0081, iconv as a bad byte.)
TEST(CharsetSets, KeepsTheOrderAroundABadByteAfterAComposableLetter) {
    const std::u16string text = rtl::DecodeText(
        "a\x81"
        "b",
        "windows-1258");
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text.front(), u'a');
    EXPECT_EQ(text.back(), u'b');
}

struct BadSample {
    std::string_view charset;
    std::string_view bytes;
    std::u16string_view text;
};

// A bad sequence becomes one U+FFFD for its first byte, and what follows it,
// an ASCII byte above all, is still read.
TEST(CharsetSets, ReplacesBadSequencesOfSystemSetsAndGoesOn) {
    constexpr BadSample kBad[] = {
        {"GBK",
         "A\x81 B\xFF"
         "C",
         u"A\uFFFD B\uFFFDC"},
        {"GBK", "\xC4\xE3\x81", u"你\uFFFD"},
        {"Shift_JIS", "\x82\xA0\x82\"x\"", u"あ\uFFFD\"x\""},
        {"EUC-KR", "\xB0\xA1\xB0", u"가\uFFFD"},
        {"windows-1253",
         "a\xAA"
         "b",
         u"a\uFFFDb"},
    };
    for (const BadSample& bad : kBad) {
        SCOPED_TRACE(bad.charset);
        EXPECT_EQ(rtl::DecodeText(bad.bytes, bad.charset), bad.text);
    }
}

TEST(CharsetSets, DecodesALargeBodyAcrossPieces) {
    std::string bytes = "a";
    std::u16string text = u"a";
    // Long runs without a blank or punctuation, so that the pieces must be
    // cut between the bytes of a character.
    for (int i = 0; i < 600000; ++i) {
        bytes += "\xC4\xE3\xBA\xC3";
        text += u"你好";
    }
    bytes += "\xFF!";
    text += u"\uFFFD!";
    EXPECT_EQ(rtl::DecodeText(bytes, "GBK"), text);
}

}  // namespace
