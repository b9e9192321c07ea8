// The decoders of our own on ill-formed input: every fault is one U+FFFD and
// decoding goes on.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/charset.h"

namespace {

using namespace std::string_view_literals;

struct DecodeCase {
    std::string_view charset;
    std::string_view bytes;
    std::u16string_view text;
};

void ExpectAll(std::initializer_list<DecodeCase> cases) {
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " \"" + std::string(c.bytes) + "\"");
        EXPECT_EQ(rtl::DecodeText(c.bytes, c.charset), c.text);
    }
}

TEST(CharsetUnicode, Utf8ReplacesEachMaximalBadSubpart) {
    ExpectAll({
        {"UTF-8",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"UTF-8", "\xC3", u"\uFFFD"},
        {"UTF-8",
         "\xE2\x82"
         "x",
         u"\uFFFDx"},
        {"UTF-8", "\xF0\x9F\x98", u"\uFFFD"},
        {"UTF-8", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"UTF-8", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"UTF-8", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"UTF-8", "\xEF\xBB\xBFok", u"\uFEFFok"},
    });
}

TEST(CharsetUnicode, Utf16ReplacesLoneSurrogatesAndAnOddByte) {
    ExpectAll({
        {"UTF-16LE", "A\0B"sv, u"A\uFFFD"},
        {"UTF-16BE", "\xD8\x3D"sv, u"\uFFFD"},
        {"UTF-16BE", "\xDE\x00\0A"sv, u"\uFFFDA"},
        {"UTF-16BE", "\xD8\x3D\0A"sv, u"\uFFFDA"},
        {"UTF-16LE", "\x3D\xD8\x3D\xD8\x00\xDE"sv, u"\uFFFD😀"},
        {"UTF-16LE",
         "\xFF\xFE"
         "A\0"sv,
         u"\uFEFFA"},
        {"UTF-16BE", "\xFF\xFE\0A"sv, u"\uFFFEA"},
        {"UTF-16", "\xFF"sv, u"\uFFFD"},
        {"UTF-16", ""sv, u""},
    });
}

TEST(CharsetUnicode, Utf32ReplacesValuesOutsideUnicode) {
    ExpectAll({
        {"UTF-32BE", "\0\x11\0\0\0\0\xD8\0\0\0\0A"sv, u"\uFFFD\uFFFDA"},
        {"UTF-32",
         "\xFF\xFE\0\0"
         "A\0\0\0"sv,
         u"\uFEFFA"},
        {"UTF-32LE", "A\0\0\0B\0"sv, u"A\uFFFD"},
    });
}

TEST(CharsetUnicode, Utf7ReplacesMalformedShiftsAndHighBytes) {
    ExpectAll({
        {"UTF-7", "+", u"\uFFFD"},
        {"UTF-7", "a+!b", u"a\uFFFD!b"},
        {"UTF-7", "+AB-x", u"\uFFFDx"},
        {"UTF-7", "+AGF-", u"a\uFFFD"},
        {"UTF-7", "+2D0-", u"\uFFFD"},
        {"UTF-7", "+3gA-", u"\uFFFD"},
        {"UTF-7", "+2D3YPQ-", u"\uFFFD\uFFFD"},
        {"UTF-7", "caf\xE9", u"caf\uFFFD"},
        {"UTF-7", "+AGE\xE9", u"a\uFFFD"},
        {"UTF-7", "+AGE", u"a"},
        {"UTF-7", "+AGE-+AGI-", u"ab"},
        {"UTF-7", "+AGE--", u"a-"},
        {"UTF-7", "+AGE.", u"a."},
    });
}

TEST(CharsetUnicode, AsciiReplacesEveryByteAboveSeventyF) {
    ExpectAll({
        {"US-ASCII", "\x7F\x80\xFFz", u"\x7F\uFFFD\uFFFDz"},
        {"US-ASCII", "\0\t~"sv, u"\0\t~"sv},
    });
}

TEST(CharsetUnicode, Latin1KeepsEveryByteOfALongText) {
    // Longer than the block the text is gathered in, and than the size from
    // which it is mapped in large pages.
    std::string bytes(5 * 1024 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7);
    }
    const std::u16string text = rtl::DecodeText(bytes, "ISO-8859-1");
    ASSERT_EQ(text.size(), bytes.size());
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        mismatches += text[i] != static_cast<unsigned char>(bytes[i]) ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0u);
}

// A text decoded in pieces is the text decoded whole, wherever the pieces
// are cut: through a sequence, through an ill-formed one, right after a lead.
TEST(CharsetUnicode, PiecesGiveWhatTheWholeGives) {
    const std::string texts[] = {
        "a\xC3\xA9z\xE4\xB8\xADq\xF0\x9F\x98\x80!",
        "\xE4\xBD\x41\xC3\xC3\xA9\xF0\x9F\x98\xF0\x9F\x98\x80\x80\xFF",
        "\xED\xA0\x80\xE0\x80\x80\xF4\x90\x80\x80\xF0\x9F",
        "\xC3",
        "0123456789\xE4\xB8\xAD"
        "0123456789\xE4\xB8",
    };
    for (const char* name : {"UTF-8", "ISO-8859-1", "US-ASCII"}) {
        for (const std::string& text : texts) {
            const std::u16string whole = rtl::DecodeText(text, name);
            for (std::size_t first = 0; first <= text.size(); ++first) {
                for (std::size_t second = first; second <= text.size(); ++second) {
                    std::u16string pieces;
                    const auto decoder = rtl::PieceByPieceDecoder(name, pieces, 0, 0);
                    ASSERT_TRUE(decoder);
                    decoder->Feed(std::string_view(text).substr(0, first));
                    decoder->Feed(std::string_view(text).substr(first, second - first));
                    decoder->Feed(std::string_view(text).substr(second));
                    decoder->Finish();
                    EXPECT_EQ(pieces, whole) << name << " cut at " << first << ", " << second;
                }
            }
        }
    }
    std::u16string unused;
    EXPECT_FALSE(rtl::PieceByPieceDecoder("UTF-16", unused, 0, 0));
    EXPECT_FALSE(rtl::PieceByPieceDecoder("windows-1252", unused, 0, 0));
    EXPECT_FALSE(rtl::PieceByPieceDecoder("no-such-set", unused, 0, 0));
}

// A text decoded into one that held an earlier text, as a client that reads
// reply after reply into the same text does, is that text alone, whatever
// the earlier one's length and room: shorter, so that the new one goes on
// beyond it, or longer, so that it is cut. The runs of ASCII are long enough
// to be widened straight to memory, and the first piece of one byte starts
// them where that needs care.
TEST(CharsetUnicode, ATextDecodedOverAnEarlierOneIsThatTextAlone) {
    std::string body;
    for (const char letter : {'a', 'b', 'c'}) {
        body += std::string(70 * 1024, letter);
        body += "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xFF";
    }
    const std::size_t earlierLengths[] = {0, 1, 100 * 1024 + 1, body.size(), 2 * body.size()};
    for (const char* name : {"UTF-8", "ISO-8859-1", "US-ASCII"}) {
        const std::u16string whole = rtl::DecodeText(body, name);
        for (const std::size_t earlierLength : earlierLengths) {
            for (const std::size_t room : {std::size_t{0}, body.size()}) {
                std::u16string text(earlierLength, u'x');
                const auto decoder = rtl::PieceByPieceDecoder(name, text, room, body.size());
                ASSERT_TRUE(decoder);
                decoder->Feed(std::string_view(body).substr(0, 1));
                decoder->Feed(std::string_view(body).substr(1));
                decoder->Finish();
                EXPECT_TRUE(text == whole) << name << " over " << earlierLength << " units, room "
                                           << room << ": " << text.size() << " units";
            }
        }
    }
}

}  // namespace
