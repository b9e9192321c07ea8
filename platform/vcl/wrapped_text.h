// The text of a multi-line field and its lines as the field shows them: each
// line of the text, ended by CR LF, LF or CR, wrapped at word boundaries to
// the width of the field. The lines are kept as an array of their starts, so
// that finding a line is a binary search and a change at the end of the text
// lays out only the lines it touches, however long the text grows.
//
// No window here: the widths come from a TextMeasure, which the field
// implements with the font of its window and the tests with fixed widths.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // widths[i] is the width of the first i + 1 code units of `run`, a piece
    // of one line (no line breaks). Widths never decrease.
    virtual void PrefixWidths(std::u16string_view run, std::vector<int>& widths) const = 0;
};

class WrappedText {
  public:
    WrappedText();

    const std::u16string& Text() const { return text_; }
    int Length() const { return static_cast<int>(text_.size()); }

    // The lines as shown; there is always at least one, and a text that ends
    // in a line break shows an empty line after it.
    int LineCount() const { return static_cast<int>(starts_.size()); }
    int LineStart(int line) const { return starts_[static_cast<std::size_t>(line)]; }
    // Where the line's shown characters end: before its line break, or
    // where the next line of a wrapped line begins.
    int LineEnd(int line) const;
    // Whether the line goes on in the next one because it was wrapped.
    bool IsWrapped(int line) const;
    // The line that shows the character at `offset`; an offset where a
    // wrapped line goes on belongs to the next line.
    int LineOfOffset(int offset) const;

    // Lines are wrapped to `width`; 0 or less wraps nothing. Lays out again
    // when the width changes, and says whether it did.
    bool SetWidth(int width, const TextMeasure& measure);
    // The whole text anew.
    void SetText(std::u16string_view text, const TextMeasure& measure);
    // Replaces the code units [from, to) with `insertion` and lays out again
    // only the lines of the text that the change touches.
    void Replace(int from, int to, std::u16string_view insertion, const TextMeasure& measure);
    // The measure changed (another font): every line is laid out again.
    void Relayout(const TextMeasure& measure);

    // The distance from the start of `line` to `offset` on it.
    int XOfOffset(int line, int offset, const TextMeasure& measure) const;
    // The place on `line` nearest to `x`, never past its shown characters.
    int OffsetAtX(int line, int x, const TextMeasure& measure) const;

  private:
    // Lays out the lines of the text from `from` (the start of a line of the
    // text) up to `to` (the start of one, or the end) and appends their starts.
    void LayOut(int from, int to, const TextMeasure& measure, std::vector<int>& starts) const;
    void LayOutLine(int from, int to, const TextMeasure& measure, std::vector<int>& starts) const;

    std::u16string text_;
    std::vector<int> starts_;
    int width_ = 0;
    // The widths of the line being laid out, kept for its next layout.
    mutable std::vector<int> widths_;
};

// Where a line break begins at `at`, its length: 2 for CR LF, 1 for LF or a
// lone CR, 0 for no break.
int LineBreakLength(std::u16string_view text, int at);

// Places for the word keys: the start of the word before `offset` and the
// start of the next one, within `text` (a line of it or the whole).
int PreviousWordStart(std::u16string_view text, int offset);
int NextWordStart(std::u16string_view text, int offset);
// The word (or the run of blanks) around `offset`, as [start, end).
std::pair<int, int> WordAround(std::u16string_view text, int offset);

}  // namespace vcl
