// Decoding through an all-or-nothing converter, with a toy double-byte set:
// bytes below 0x80 stand for themselves, a lead byte 0x81-0xFE and a trail
// byte 0x40-0xFE make one character, anything else is refused.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/rtl/charset_pieces.h"

namespace {

bool ToyConvert(std::string_view piece, std::u16string& out) {
    std::u16string text;
    for (size_t i = 0; i < piece.size(); ++i) {
        const auto lead = static_cast<unsigned char>(piece[i]);
        if (lead < 0x80) {
            text.push_back(lead);
            continue;
        }
        if (lead == 0x80 || lead == 0xFF || i + 1 == piece.size()) {
            return false;
        }
        const auto trail = static_cast<unsigned char>(piece[++i]);
        if (trail < 0x40 || trail == 0xFF) {
            return false;
        }
        text.push_back(static_cast<char16_t>(0x4000 + lead * 0x100 + trail));
    }
    out += text;
    return true;
}

std::u16string Decode(std::string_view bytes) {
    return rtl::DecodeInPieces(bytes, 2, ToyConvert);
}

constexpr char16_t kChar8141 = 0x4000 + 0x8141;

TEST(CharsetPieces, ReplacesEachBadByteAndKeepsWhatFollows) {
    struct Case {
        std::string_view bytes;
        std::u16string text;
    };
    const Case kCases[] = {
        {"", u""},
        {"plain ascii", u"plain ascii"},
        {"\x81\x41", std::u16string{kChar8141}},
        {"\x81", u"\uFFFD"},
        {"a\x81 b", u"a\uFFFD b"},
        {"\x81\"x\"", u"\uFFFD\"x\""},
        {"\x80\xFF\x81\x41", std::u16string{u'\uFFFD', u'\uFFFD', kChar8141}},
        {"x \x81\x41\x81", std::u16string{u'x', u' ', kChar8141, u'\uFFFD'}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(Decode(c.bytes), c.text);
    }
}

// Past the largest piece, with no byte that surely ends a character, the
// input must be cut inside a character; that character is still read whole.
TEST(CharsetPieces, ReadsACharacterThatACutSplits) {
    std::string bytes = "a";
    std::u16string text = u"a";
    while (bytes.size() < 3 * rtl::kLargestPiece) {
        bytes += "\x81\x41";
        text.push_back(kChar8141);
    }
    bytes += "\xFF.";
    text += u"\uFFFD.";
    EXPECT_EQ(Decode(bytes), text);
}

TEST(CharsetPieces, HandsLargeCleanInputOverInLargePieces) {
    std::string bytes;
    std::u16string expected;
    while (bytes.size() < 3 * rtl::kLargestPiece) {
        bytes += "\x81\x41 text, ";
        expected += kChar8141;
        expected += u" text, ";
    }
    size_t calls = 0;
    const std::u16string text =
        rtl::DecodeInPieces(bytes, 2, [&calls](std::string_view piece, std::u16string& out) {
            ++calls;
            EXPECT_LE(piece.size(), rtl::kLargestPiece);
            return ToyConvert(piece, out);
        });
    EXPECT_EQ(text, expected);
    EXPECT_LE(calls, 4u);
}

}  // namespace
