// GB18030 must read alike natively and under Wine, which has no code page for
// it: the decoder of our own takes its two-byte codes from the system's GBK
// and puts right those where GB18030 differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/charset.h"
#include "tests/charset/gb18030_expected.h"

namespace {

using namespace std::string_view_literals;

struct Sample {
    std::string_view bytes;
    std::u16string_view text;
};

void ExpectAll(std::initializer_list<Sample> samples) {
    for (const Sample& sample : samples) {
        std::string hex;
        for (const char byte : sample.bytes) {
            constexpr char kDigits[] = "0123456789ABCDEF";
            hex += kDigits[static_cast<unsigned char>(byte) >> 4];
            hex += kDigits[static_cast<unsigned char>(byte) & 0xF];
            hex += ' ';
        }
        SCOPED_TRACE(hex);
        EXPECT_EQ(rtl::DecodeText(sample.bytes, "GB18030"), sample.text);
    }
}

TEST(Gb18030, IsSupported) {
    EXPECT_TRUE(rtl::IsSupportedCharset("GB18030"));
    EXPECT_TRUE(rtl::IsSupportedCharset("csGB18030"));
}

TEST(Gb18030, DecodesEachKindOfCode) {
    ExpectAll({
        {"", u""},
        {"{\"rate\": 7.1}\r\n\0"sv, u"{\"rate\": 7.1}\r\n\0"sv},
        {"\xD6\xD0\xCE\xC4\xBB\xE3\xC2\xCA", u"中文汇率"},
        {"\x81\x40\xFE\x4F\xA1\xA4\xA1\xAA", u"丂\uFA29·—"},
        // Codes where Windows's GBK has a private-use character and glibc's
        // none, and the user-defined areas, which glibc's GBK leaves out.
        {"\xA2\xE3", u"€"},
        {"\xA8\xBF\xA9\x89\xA9\x95", u"\u01F9\u303E\u2FFB"},
        {"\xFE\x50\xFE\x55\xFE\x9F", u"\u2E81\u3473\u4DAE"},
        {"\xAA\xA1\xFE\xFE\xA1\x40\xA3\xA0", u"\uE000\uE4C5\uE4C6\uE5E5"},
        // The tables keep these in the private use area, as Python's codec
        // does; glibc's iconv has since given them the characters of later
        // editions of the standard (U+FE10, U+1E3F, U+20087).
        {"\xA6\xD9\xA8\xBC\xFE\x51", u"\uE78D\uE7C7\uE816"},
        // Four-byte codes of the Basic Multilingual Plane, first and last.
        {"\x81\x30\x81\x30\x81\x30\x84\x36\x81\x30\x84\x38", u"\u0080¥©"},
        {"\x81\x35\xF4\x37\x82\x35\x8F\x33\x84\x31\xA4\x39", u"\u1E3F\u9FA6\uFFFF"},
        // And beyond it.
        {"\x90\x30\x81\x30\x95\x32\x82\x36\xE3\x32\x9A\x35", u"\U00010000\U00020000\U0010FFFF"},
    });
}

// A byte that starts no character becomes one U+FFFD, and reading goes on at
// the very next byte, as with the sets that the system converts.
TEST(Gb18030, ReplacesEachByteThatStartsNoCharacter) {
    ExpectAll({
        {"\x80", u"\uFFFD"},
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xD6\xD0\x80\xD6", u"中\uFFFD\uFFFD"},
        {"A\xD6 B", u"A\uFFFD B"},
        {"\xD6\x7F\xD6\xFF", u"\uFFFD\x7F\uFFFD\uFFFD"},
        {"\xD6\x30", u"\uFFFD0"},
        {"\x81\x30\x81", u"\uFFFD0\uFFFD"},
        {"\x81\x30\x81\x20", u"\uFFFD0\uFFFD "},
        {"\x81\x30\xFF\x30", u"\uFFFD0\uFFFD0"},
        // Four-byte codes that stand for nothing: past the BMP ones, and past
        // U+10FFFF.
        {"\x84\x31\xA5\x30", u"\uFFFD1\uFFFD0"},
        {"\x8F\x39\xFE\x39", u"\uFFFD9\uFFFD9"},
        {"\xE3\x32\x9A\x36", u"\uFFFD2\uFFFD6"},
        {"\xFE\x39\xFE\x39", u"\uFFFD9\uFFFD9"},
    });
}

std::uint64_t Fnv1a(std::u16string_view text) {
    std::uint64_t digest = 0xCBF29CE484222325;
    for (const char16_t unit : text) {
        const unsigned value = unit;
        for (const unsigned byte : {value & 0xFF, value >> 8}) {
            digest ^= byte;
            digest *= 0x100000001B3;
        }
    }
    return digest;
}

// Every code against the text Python's codec gives for it, which is what the
// tables are made from; the two-byte digest holds the system's part as well.
TEST(Gb18030, ReadsEveryCodeAsTheTablesWereMadeFrom) {
    std::string twoByte;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            twoByte += static_cast<char>(lead);
            twoByte += static_cast<char>(trail);
        }
    }
    EXPECT_EQ(Fnv1a(rtl::DecodeText(twoByte, "GB18030")), gb18030_expected::kTwoByteDigest);

    // The four-byte codes count up in the last byte through the ten digits,
    // in the third through the 126 lead bytes, in the second through the
    // digits and in the first from 0x81 on.
    std::string fourByte;
    for (unsigned index = 0; index < 39420; ++index) {
        fourByte += static_cast<char>(0x81 + index / 12600);
        fourByte += static_cast<char>(0x30 + index / 1260 % 10);
        fourByte += static_cast<char>(0x81 + index / 10 % 126);
        fourByte += static_cast<char>(0x30 + index % 10);
    }
    ASSERT_EQ(fourByte.substr(fourByte.size() - 4), "\x84\x31\xA4\x39");
    EXPECT_EQ(Fnv1a(rtl::DecodeText(fourByte, "GB18030")), gb18030_expected::kFourByteBmpDigest);
}

}  // namespace
