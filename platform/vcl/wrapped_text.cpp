#include "platform/vcl/wrapped_text.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/surrogates.h"

namespace vcl {
namespace {

using rtl::IsLowSurrogate;

bool IsBreakCharacter(char16_t unit) {
    return unit == u'\r' || unit == u'\n';
}

// Blanks end a word; a run of them at the end of a wrapped line stays on it.
// The no-break space is no blank: it is there to keep words together.
bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\x3000';
}

// Ideographic scripts, Hangul and the full-width forms: a line may break
// between any two of their characters, as Chinese text has no spaces.
bool IsIdeographic(char16_t unit) {
    return (unit >= 0x1100 && unit <= 0x115F) || (unit >= 0x2E80 && unit <= 0xA4CF) ||
           (unit >= 0xAC00 && unit <= 0xD7A3) || (unit >= 0xF900 && unit <= 0xFAFF) ||
           (unit >= 0xFE30 && unit <= 0xFE4F) || (unit >= 0xFF00 && unit <= 0xFF60) ||
           (unit >= 0xFFE0 && unit <= 0xFFE6);
}

// Closing marks never begin a line, opening marks never end one.
bool IsClosingMark(char16_t unit) {
    static constexpr std::u16string_view kClosing =
        u",.;:?!)]}%，。、；：？！）］｝」』】》〉〕”’…‥・ー";
    return kClosing.find(unit) != std::u16string_view::npos;
}

bool IsOpeningMark(char16_t unit) {
    static constexpr std::u16string_view kOpening = u"([{（［｛「『【《〈〔“‘";
    return kOpening.find(unit) != std::u16string_view::npos;
}

// Whether a wrapped line may end before text[at] (0 < at < size).
bool MayBreakBefore(std::u16string_view text, std::size_t at) {
    const char16_t before = text[at - 1];
    const char16_t here = text[at];
    if (IsLowSurrogate(here) || IsBlank(here)) {
        return false;
    }
    if (IsBlank(before)) {
        return true;
    }
    return (IsIdeographic(before) || IsIdeographic(here)) && !IsClosingMark(here) &&
           !IsOpeningMark(before);
}

// What the word keys treat alike: blanks and line breaks, ideographs,
// punctuation, and everything else (letters and digits).
enum class WordClass { Blank, Ideograph, Punctuation, Letter };

WordClass ClassOf(char16_t unit) {
    if (IsBlank(unit) || IsBreakCharacter(unit)) {
        return WordClass::Blank;
    }
    if (IsIdeographic(unit)) {
        return WordClass::Ideograph;
    }
    if ((unit >= u'!' && unit <= u'/') || (unit >= u':' && unit <= u'@') ||
        (unit >= u'[' && unit <= u'`' && unit != u'_') || (unit >= u'{' && unit <= u'~')) {
        return WordClass::Punctuation;
    }
    return WordClass::Letter;
}

}  // namespace

int LineBreakLength(std::u16string_view text, int at) {
    const auto index = static_cast<std::size_t>(at);
    if (index >= text.size()) {
        return 0;
    }
    if (text[index] == u'\r') {
        return index + 1 < text.size() && text[index + 1] == u'\n' ? 2 : 1;
    }
    return text[index] == u'\n' ? 1 : 0;
}

int PreviousWordStart(std::u16string_view text, int offset) {
    auto at = static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(text.size())));
    while (at > 0 && ClassOf(text[at - 1]) == WordClass::Blank) {
        --at;
    }
    if (at == 0) {
        return 0;
    }
    const WordClass word = ClassOf(text[at - 1]);
    while (at > 0 && ClassOf(text[at - 1]) == word) {
        --at;
    }
    return static_cast<int>(at);
}

int NextWordStart(std::u16string_view text, int offset) {
    auto at = static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(text.size())));
    if (at < text.size()) {
        const WordClass word = ClassOf(text[at]);
        if (word != WordClass::Blank) {
            while (at < text.size() && ClassOf(text[at]) == word) {
                ++at;
            }
        }
    }
    while (at < text.size() && ClassOf(text[at]) == WordClass::Blank) {
        ++at;
    }
    return static_cast<int>(at);
}

std::pair<int, int> WordAround(std::u16string_view text, int offset) {
    auto at = static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(text.size())));
    // At the end of the text or of a line, the word is the one before.
    if (at == text.size() || IsBreakCharacter(text[at])) {
        if (at == 0 || IsBreakCharacter(text[at - 1])) {
            return {static_cast<int>(at), static_cast<int>(at)};
        }
        --at;
    }
    const WordClass word = ClassOf(text[at]);
    const auto sameWord = [&](char16_t unit) {
        return !IsBreakCharacter(unit) && ClassOf(unit) == word;
    };
    std::size_t start = at;
    while (start > 0 && sameWord(text[start - 1])) {
        --start;
    }
    std::size_t end = at + 1;
    while (end < text.size() && sameWord(text[end])) {
        ++end;
    }
    return {static_cast<int>(start), static_cast<int>(end)};
}

WrappedText::WrappedText() : starts_{0} {}

int WrappedText::LineEnd(int line) const {
    if (line + 1 >= LineCount()) {
        return Length();
    }
    int end = LineStart(line + 1);
    if (end > 0 && text_[static_cast<std::size_t>(end - 1)] == u'\n') {
        --end;
    }
    if (end > 0 && text_[static_cast<std::size_t>(end - 1)] == u'\r') {
        --end;
    }
    return end;
}

bool WrappedText::IsWrapped(int line) const {
    if (line + 1 >= LineCount()) {
        return false;
    }
    return !IsBreakCharacter(text_[static_cast<std::size_t>(LineStart(line + 1) - 1)]);
}

int WrappedText::LineOfOffset(int offset) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return std::max(0, static_cast<int>(after - starts_.begin()) - 1);
}

bool WrappedText::SetWidth(int width, const TextMeasure& measure) {
    if (width == width_) {
        return false;
    }
    width_ = width;
    Relayout(measure);
    return true;
}

void WrappedText::SetText(std::u16string_view text, const TextMeasure& measure) {
    text_.assign(text);
    Relayout(measure);
}

void WrappedText::Relayout(const TextMeasure& measure) {
    starts_.clear();
    LayOut(0, Length(), measure, starts_);
}

void WrappedText::Replace(int from, int to, std::u16string_view insertion,
                          const TextMeasure& measure) {
    from = std::clamp(from, 0, Length());
    to = std::clamp(to, from, Length());
    // The lines to lay out again: from the start of the line of the text that
    // holds `from` (and of the one before it when that ends in a lone CR,
    // which an LF put in first would join) to the start of the line of the
    // text after the one that holds `to`.
    int first = LineOfOffset(from);
    while (first > 0 && IsWrapped(first - 1)) {
        --first;
    }
    if (first > 0 && text_[static_cast<std::size_t>(LineStart(first) - 1)] == u'\r') {
        --first;
        while (first > 0 && IsWrapped(first - 1)) {
            --first;
        }
    }
    int resume = to;
    while (resume < Length() && !IsBreakCharacter(text_[static_cast<std::size_t>(resume)])) {
        ++resume;
    }
    resume += LineBreakLength(text_, resume);
    const int firstKept = resume < Length() ? LineOfOffset(resume) : LineCount();
    const int regionStart = LineStart(first);

    text_.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), insertion);
    const int delta = static_cast<int>(insertion.size()) - (to - from);
    std::vector<int> region;
    LayOut(regionStart, resume + delta, measure, region);

    const auto kept = starts_.begin() + firstKept;
    for (auto line = kept; line != starts_.end(); ++line) {
        *line += delta;
    }
    const auto replaced = starts_.erase(starts_.begin() + first, kept);
    starts_.insert(replaced, region.begin(), region.end());
}

void WrappedText::LayOut(int from, int to, const TextMeasure& measure,
                         std::vector<int>& starts) const {
    int line = from;
    while (true) {
        int end = line;
        while (end < Length() && !IsBreakCharacter(text_[static_cast<std::size_t>(end)])) {
            ++end;
        }
        LayOutLine(line, end, measure, starts);
        if (end == Length()) {
            return;
        }
        line = end + LineBreakLength(text_, end);
        if (line >= to) {
            // The empty line after a final line break is shown too; any
            // other line from `to` on is not part of this layout.
            if (line == Length()) {
                starts.push_back(line);
            }
            return;
        }
    }
}

void WrappedText::LayOutLine(int from, int to, const TextMeasure& measure,
                             std::vector<int>& starts) const {
    starts.push_back(from);
    if (width_ <= 0 || from == to) {
        return;
    }
    const std::u16string_view line = std::u16string_view(text_).substr(
        static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    measure.PrefixWidths(line, widths_);
    // Positions from here on are relative to the line of the text.
    std::size_t start = 0;
    int widthBefore = 0;
    while (widths_.back() - widthBefore > width_) {
        // The characters that fit from `start`.
        const auto firstTooWide =
            std::upper_bound(widths_.begin() + static_cast<std::ptrdiff_t>(start), widths_.end(),
                             widthBefore + width_);
        const auto fit = static_cast<std::size_t>(firstTooWide - widths_.begin());
        std::size_t next = fit;
        if (IsBlank(line[fit])) {
            // Blanks where the line is full stay on it, past the edge.
            while (next < line.size() && IsBlank(line[next])) {
                ++next;
            }
            if (next == line.size()) {
                return;
            }
        } else {
            while (next > start && !MayBreakBefore(line, next)) {
                --next;
            }
            if (next == start) {
                // One word wider than the line is cut where it is full,
                // never inside a surrogate pair, and never to nothing.
                next = std::max(fit, start + 1);
                if (next < line.size() && IsLowSurrogate(line[next])) {
                    next = next - 1 > start ? next - 1 : next + 1;
                }
                if (next >= line.size()) {
                    return;
                }
            }
        }
        starts.push_back(from + static_cast<int>(next));
        widthBefore = widths_[next - 1];
        start = next;
    }
}

int WrappedText::XOfOffset(int line, int offset, const TextMeasure& measure) const {
    const int start = LineStart(line);
    const int end = std::min(offset, LineEnd(line));
    if (end <= start) {
        return 0;
    }
    measure.PrefixWidths(std::u16string_view(text_).substr(static_cast<std::size_t>(start),
                                                           static_cast<std::size_t>(end - start)),
                         widths_);
    return widths_.back();
}

int WrappedText::OffsetAtX(int line, int x, const TextMeasure& measure) const {
    const int start = LineStart(line);
    const int end = LineEnd(line);
    if (end <= start || x <= 0) {
        return start;
    }
    const std::u16string_view shown = std::u16string_view(text_).substr(
        static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    measure.PrefixWidths(shown, widths_);
    // The boundary whose distance to x is least: past the middle of a
    // character is after it.
    int before = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (x < (before + widths_[i] + 1) / 2 && !IsLowSurrogate(shown[i])) {
            return start + static_cast<int>(i);
        }
        before = widths_[i];
    }
    return end;
}

}  // namespace vcl
