// What a multi-line field does with its text, without its window: the
// selection and the caret, the edits the keyboard and the clipboard make,
// and the one step of undo that a system edit field keeps (a run of typing,
// or of deleting, is one step; a second undo takes the first back).
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/vcl/wrapped_text.h"

namespace vcl {

class EditableText {
  public:
    // How an edit joins the step of undo before it.
    enum class EditKind { Typing, DeletingBackward, DeletingForward, Other };

    const WrappedText& Lines() const { return lines_; }
    const std::u16string& Text() const { return lines_.Text(); }

    // The selection runs from the anchor to the caret; either may be first.
    int Anchor() const { return anchor_; }
    int Caret() const { return caret_; }
    int SelectionStart() const { return std::min(anchor_, caret_); }
    int SelectionEnd() const { return std::max(anchor_, caret_); }
    bool HasSelection() const { return anchor_ != caret_; }
    std::u16string SelectedText() const;
    // Whether the caret, at the place where a wrapped line goes on, shows at
    // the end of the upper line (after End, or a click past its end).
    bool CaretAfterWrap() const { return caretAfterWrap_; }

    // Puts the selection in the text; neither end is left inside a CR LF or
    // a surrogate pair.
    void Select(int anchor, int caret, bool caretAfterWrap = false);
    void SelectAll() { Select(0, lines_.Length()); }

    bool SetWidth(int width, const TextMeasure& measure) { return lines_.SetWidth(width, measure); }
    void Relayout(const TextMeasure& measure) { lines_.Relayout(measure); }
    // The whole text anew: the caret at its start, no step to undo.
    void SetText(std::u16string_view text, const TextMeasure& measure);
    // The selection replaced by `text`, the caret after it. Without undo,
    // the step kept before is dropped, as a system edit field drops it.
    void ReplaceSelection(std::u16string_view text, bool undoable, EditKind kind,
                          const TextMeasure& measure);
    // Backspace and Delete: the selection, or the character before or after
    // the caret (a line break whole).
    void DeleteBackward(const TextMeasure& measure);
    void DeleteForward(const TextMeasure& measure);

    bool CanUndo() const { return undo_.kept; }
    void EmptyUndo() { undo_ = {}; }
    // Puts back what the last step changed and selects it; the step becomes
    // its own undoing.
    void Undo(const TextMeasure& measure);

    // The place one character before or after `offset`, a CR LF or a
    // surrogate pair counting as one.
    int CharacterBefore(int offset) const;
    int CharacterAfter(int offset) const;

  private:
    struct UndoStep {
        bool kept = false;
        EditKind kind = EditKind::Other;
        int position = 0;
        int insertedLength = 0;
        std::u16string removed;
    };

    void Remember(EditKind kind, int from, std::u16string_view removed, int insertedLength);
    int Fit(int offset) const;

    WrappedText lines_;
    int anchor_ = 0;
    int caret_ = 0;
    bool caretAfterWrap_ = false;
    UndoStep undo_;
};

}  // namespace vcl
