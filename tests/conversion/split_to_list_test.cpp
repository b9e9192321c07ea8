/*
 * Checks SplitToList against a table of texts, delimiters and expected pieces, then uses it to
 * check that every entry of kCurrencyCatalogue is a name ending in a space followed by a
 * three-letter upper-case code. The catalogue tests rely on the same split that the cases pin
 * down: a one-unit delimiter stays on the end of each piece but the last.
 */
#include <gtest/gtest.h>

#include "conversion/currency_catalogue.h"

namespace conversion {
namespace {

// One row of the table: the text, the delimiter and the exact list of pieces expected, with an
// empty list meaning no pieces at all.
struct SplitCase {
    std::u16string_view text;
    std::u16string_view delimiter;
    PieceList pieces;
};

class SplitToListTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitToListTest, GivesThePiecesOfItsAlgorithm) {
    EXPECT_EQ(SplitToList(GetParam().text, GetParam().delimiter), GetParam().pieces);
}

// The expected pieces follow one rule: with p the one-based position of the delimiter and L its
// length, the piece is the first p - L + 1 units and the rest continues after the delimiter. For
// "a b c" and " ", p is 2 and the piece is "a ". For "x, y" and ", ", p is 2, L is 2 and the piece
// is "x". Empty text gives no pieces, an empty delimiter keeps the whole text, and a trailing
// delimiter leaves an empty last piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitToListTest,
    testing::Values(
        SplitCase{u"人民币 CNY", u" ", {u"人民币 ", u"CNY"}}, SplitCase{u"", u" ", {}},
        SplitCase{u"CNY", u" ", {u"CNY"}}, SplitCase{u"a b c", u" ", {u"a ", u"b ", u"c"}},
        SplitCase{u" CNY", u" ", {u" ", u"CNY"}}, SplitCase{u"CNY ", u" ", {u"CNY ", u""}},
        SplitCase{u"a  b", u" ", {u"a ", u" ", u"b"}}, SplitCase{u"abc", u"", {u"abc"}},
        SplitCase{u"", u"", {}}, SplitCase{u"--a", u"--", {u"", u"a"}},
        SplitCase{u"x, y", u", ", {u"x", u"y"}}, SplitCase{u"xyabcz", u"abc", {u"x", u"z"}},
        // p - L + 1 at or below zero: the piece is empty.
        SplitCase{u"abcd", u"abcd", {u"", u""}}, SplitCase{u"aabcdz", u"abcd", {u"", u"z"}},
        // A delimiter longer than the text never occurs.
        SplitCase{u"ab", u"abc", {u"ab"}},
        // Code units, not code points: a surrogate pair counts two.
        SplitCase{u"\U0001F600 X", u" ", {u"\U0001F600 ", u"X"}}));

// Splitting on a space gives exactly two pieces, so a name must not itself contain a space.
TEST(CurrencyCatalogue, EveryEntrySplitsIntoNameWithSpaceAndThreeLetterCode) {
    for (const std::u16string_view entry : kCurrencyCatalogue) {
        const PieceList pieces = SplitToList(entry, u" ");
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0].back(), u' ');
        ASSERT_EQ(pieces[1].size(), 3u);
        for (const char16_t c : pieces[1]) {
            EXPECT_TRUE(c >= u'A' && c <= u'Z');
        }
    }
}

// Joining the codes in order turns any reordering, loss or duplicate into one string mismatch. The
// default indexes are then checked against the entries the conversion tests use.
TEST(CurrencyCatalogue, HoldsTheTwentyFourEntriesInListOrder) {
    std::u16string codes;
    for (const std::u16string_view entry : kCurrencyCatalogue) {
        codes += SplitToList(entry, u" ").at(1);
    }
    EXPECT_EQ(codes, u"CNYUSDTWDHKDMOPEURGBPSEKJPYKRWRUBCADAUDNZDSGDINRTHBVNDMYRIDRPHPEGPAEDPKR");
    EXPECT_EQ(kCurrencyCatalogue[kDefaultFromIndex], u"人民币 CNY");
    EXPECT_EQ(kCurrencyCatalogue[kDefaultToIndex], u"美元 USD");
}

}  // namespace
}  // namespace conversion
