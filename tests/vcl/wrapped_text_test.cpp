// The lines of a multi-line field, laid out with fixed widths: where lines
// wrap, where they break, and that a change lays out the same lines as the
// whole text laid out anew.
#include "platform/vcl/wrapped_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Ten units a character, twenty an ideograph.
class FixedMeasure : public vcl::TextMeasure {
  public:
    // The widths accumulate from the start of the run: "a人b" gives 10, 30, 40. Each surrogate code
    // unit lies outside the ideograph range, so a pair measures 20.
    void PrefixWidths(std::u16string_view run, std::vector<int>& widths) const override {
        widths.resize(run.size());
        int x = 0;
        for (std::size_t i = 0; i < run.size(); ++i) {
            x += run[i] >= 0x2E80 && run[i] < 0xD800 ? 20 : 10;
            widths[i] = x;
        }
    }
};

// The same measure is passed to both the width and the text, so every layout in these tests
// agrees.
const FixedMeasure kMeasure;

// The shown lines, each as its text.
std::vector<std::u16string> ShownLines(const vcl::WrappedText& text) {
    // Each line runs from LineStart to LineEnd; the cases below show LineEnd stopping before a
    // line break but including hanging blanks.
    std::vector<std::u16string> lines;
    for (int line = 0; line < text.LineCount(); ++line) {
        lines.push_back(text.Text().substr(
            static_cast<std::size_t>(text.LineStart(line)),
            static_cast<std::size_t>(text.LineEnd(line) - text.LineStart(line))));
    }
    return lines;
}

// The width is set before the text, the order every test here uses.
vcl::WrappedText LaidOut(std::u16string_view text, int width) {
    vcl::WrappedText wrapped;
    wrapped.SetWidth(width, kMeasure);
    wrapped.SetText(text, kMeasure);
    return wrapped;
}

// At 10 units a character, width 80 holds 8 characters and 50 holds 5; ideographs are 20, so 60
// holds 3. "人民币，" fits, but the closing mark cannot start a line and cannot fit on the first one,
// so "币" moves down with it. "人民「" fits, but an opening mark cannot end a line, so it moves down.
// At 30, "ab" is 20, and the pair would make 40, so the pair starts the next line with "c".
TEST(WrappedText, LinesAsShown) {
    const struct {
        const char* what;
        std::u16string text;
        int width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {"empty", u"", 100, {u""}},
        {"fits", u"abc def", 100, {u"abc def"}},
        {"exactly the width", u"abcdefghij", 100, {u"abcdefghij"}},
        {"wraps at the last blank", u"abc def ghi", 80, {u"abc def ", u"ghi"}},
        {"blanks at the edge stay on the line", u"abcdefgh    ij", 80, {u"abcdefgh    ", u"ij"}},
        {"only blanks left hang", u"abcdefgh    ", 80, {u"abcdefgh    "}},
        {"a word wider than the line is cut", u"abcdefghijkl", 50, {u"abcde", u"fghij", u"kl"}},
        {"ideographs break anywhere", u"人民币可兑换美元", 60, {u"人民币", u"可兑换", u"美元"}},
        {"no closing mark first", u"人民币，美元", 60, {u"人民", u"币，美", u"元"}},
        {"no opening mark last", u"人民「美元」", 60, {u"人民", u"「美", u"元」"}},
        {"latin after ideographs", u"汇率0.1613", 60, {u"汇率", u"0.1613"}},
        {"a surrogate pair stays whole", u"ab\U0001F600cd", 30, {u"ab", u"\U0001F600c", u"d"}},
        {"CR LF, LF and CR end lines", u"a\r\nb\nc\rd", 100, {u"a", u"b", u"c", u"d"}},
        {"a final line break shows an empty line", u"a\r\n", 100, {u"a", u""}},
        {"an empty line between", u"a\r\n\r\nb", 100, {u"a", u"", u"b"}},
        {"no width wraps nothing", u"abc def ghi jkl", 0, {u"abc def ghi jkl"}},
        {"narrower than a character", u"abc", 5, {u"a", u"b", u"c"}},
    };
    // Each case is compared with its name attached, so a failure names its case.
    for (const auto& entry : cases) {
        EXPECT_EQ(ShownLines(LaidOut(entry.text, entry.width)), entry.lines) << entry.what;
    }
}

TEST(WrappedText, FindsLinesAndPlaces) {
    const vcl::WrappedText text = LaidOut(u"abc def ghi\r\nxy", 80);
    ASSERT_EQ(ShownLines(text), (std::vector<std::u16string>{u"abc def ", u"ghi", u"xy"}));
    // Only a line that ends by wrapping counts as wrapped; a line break or the end of the text
    // does not.
    EXPECT_TRUE(text.IsWrapped(0));
    EXPECT_FALSE(text.IsWrapped(1));
    EXPECT_FALSE(text.IsWrapped(2));
    // Where a wrapped line goes on belongs to the next line.
    EXPECT_EQ(text.LineOfOffset(0), 0);
    EXPECT_EQ(text.LineOfOffset(7), 0);
    EXPECT_EQ(text.LineOfOffset(8), 1);
    EXPECT_EQ(text.LineOfOffset(11), 1);
    EXPECT_EQ(text.LineOfOffset(13), 2);
    EXPECT_EQ(text.LineOfOffset(15), 2);
    EXPECT_EQ(text.XOfOffset(0, 3, kMeasure), 30);
    EXPECT_EQ(text.XOfOffset(1, 8, kMeasure), 0);
    EXPECT_EQ(text.XOfOffset(1, 20, kMeasure), 30);
    const struct {
        int line;
        int x;
        int offset;
    } places[] = {
        {0, -5, 0}, {0, 4, 0}, {0, 5, 1}, {0, 14, 1}, {0, 300, 8}, {1, 16, 10}, {2, 100, 15},
    };
    for (const auto& place : places) {
        EXPECT_EQ(text.OffsetAtX(place.line, place.x, kMeasure), place.offset)
            << "line " << place.line << " at x " << place.x;
    }
}

// Each change, laid out only where it touches, gives the lines that the whole
// text gives laid out anew: at the end, in the middle, across line breaks,
// splitting and joining CR LF.
TEST(WrappedText, ChangesLayOutWhatTheWholeTextWould) {
    // The pieces include a lone CR and a lone LF, so edits can split a CR LF pair or form one from
    // its halves.
    const std::u16string pieces[] = {u"",        u"a",  u" ",    u"\r\n", u"\r",
                                     u"\n",      u"人", u"word", u"，",   u"abc def ghi jkl mno",
                                     u"\r\n\r\n"};
    // With a fixed seed, a failing step comes back at the same number on every run.
    std::mt19937 random(20150422);
    vcl::WrappedText text;
    text.SetWidth(70, kMeasure);
    for (int step = 0; step < 3000; ++step) {
        const int length = text.Length();
        // `from` lies anywhere in 0..length, and up to three units past it are replaced, clamped
        // to the end.
        const int from = length == 0 ? 0 : static_cast<int>(random() % (length + 1));
        const int to = from + (length == from ? 0 : static_cast<int>(random() % 4));
        const std::u16string& piece = pieces[random() % std::size(pieces)];
        text.Replace(from, std::min(to, length), piece, kMeasure);
        const vcl::WrappedText whole = LaidOut(text.Text(), 70);
        // The lines and their starts must match the whole text laid out anew.
        ASSERT_EQ(ShownLines(text), ShownLines(whole)) << "step " << step;
        for (int line = 0; line < whole.LineCount(); ++line) {
            ASSERT_EQ(text.LineStart(line), whole.LineStart(line)) << "step " << step;
        }
        // Once the text passes 400 units, its first 200 are cut, so the text stays short and each
        // full relayout stays cheap.
        if (text.Length() > 400) {
            text.Replace(0, 200, u"", kMeasure);
        }
    }
}

TEST(WrappedText, WordPlaces) {
    // Offsets: "100" 0–3, "人民币" 3–6, blank 6, "可兑换" 7–10, "16" 10–12, "." 12, "13" 13–15, "美元"
    // 15–17, blanks 17–19, CR LF 19–21, "next" 21–25, "," 25, blank 26, "word" 27–31.
    const std::u16string text = u"100人民币 可兑换16.13美元  \r\nnext, word";
    const struct {
        int offset;
        int previous;
        int next;
    } cases[] = {
        {0, 0, 3},    {3, 0, 7},    {6, 3, 7},    {7, 3, 10},   {10, 7, 12},
        {12, 10, 13}, {13, 12, 15}, {17, 15, 21}, {21, 15, 25}, {25, 21, 27},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(vcl::PreviousWordStart(text, entry.offset), entry.previous)
            << "before " << entry.offset;
        EXPECT_EQ(vcl::NextWordStart(text, entry.offset), entry.next) << "after " << entry.offset;
    }
    // A run of digits and a run of ideographs are separate words, and a blank on its own is a word
    // of one.
    EXPECT_EQ(vcl::WordAround(text, 1), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(vcl::WordAround(text, 4), (std::pair<int, int>{3, 6}));
    EXPECT_EQ(vcl::WordAround(text, 6), (std::pair<int, int>{6, 7}));
    // At the end of a line or of the text, the word before it.
    EXPECT_EQ(vcl::WordAround(text, 19), (std::pair<int, int>{17, 19}));
    EXPECT_EQ(vcl::WordAround(text, 31), (std::pair<int, int>{27, 31}));
    // On an empty line the word is empty, and it sits at the line's start.
    EXPECT_EQ(vcl::WordAround(u"a\r\n\r\nb", 3), (std::pair<int, int>{3, 3}));
}

}  // namespace
