/*
 * Keeps a text laid out by WrappedText, a selection from anchor to caret, and one step of undo.
 * Every edit passes through ReplaceSelection. It records the replaced span with Remember before
 * handing the change to the WrappedText, so Remember still reads the old text. Fit,
 * CharacterBefore and CharacterAfter keep offsets from landing between CR and LF or inside a
 * surrogate pair. Undo swaps the step's inserted text for its removed text and keeps the reverse
 * as a new step, so a second Undo brings back the first state.
 */
#include "platform/vcl/editable_text.h"

#include "platform/rtl/surrogates.h"

namespace vcl {

using rtl::IsHighSurrogate;
using rtl::IsLowSurrogate;

// The substring starts at the lower end and takes the selection's length, so it works whichever of
// anchor and caret comes first.
std::u16string EditableText::SelectedText() const {
    return Text().substr(static_cast<std::size_t>(SelectionStart()),
                         static_cast<std::size_t>(SelectionEnd() - SelectionStart()));
}

// Inside a CR LF or a surrogate pair, the place before it.
int EditableText::Fit(int offset) const {
    offset = std::clamp(offset, 0, lines_.Length());
    if (offset > 0 && offset < lines_.Length()) {
        const auto at = static_cast<std::size_t>(offset);
        // Example: in u"a\r\nb", Fit(2) finds '\r' before and '\n' at the offset, so it returns 1,
        // the place before the line break.
        if ((Text()[at - 1] == u'\r' && Text()[at] == u'\n') ||
            (IsHighSurrogate(Text()[at - 1]) && IsLowSurrogate(Text()[at]))) {
            --offset;
        }
    }
    return offset;
}

void EditableText::Select(int anchor, int caret, bool caretAfterWrap) {
    anchor_ = Fit(anchor);
    caret_ = Fit(caret);
    caretAfterWrap_ = caretAfterWrap;
}

void EditableText::SetText(std::u16string_view text, const TextMeasure& measure) {
    lines_.SetText(text, measure);
    // The old offsets may lie past the end of the new text, and the undo step refers to the old
    // text, so both are reset.
    anchor_ = caret_ = 0;
    caretAfterWrap_ = false;
    undo_ = {};
}

void EditableText::ReplaceSelection(std::u16string_view text, bool undoable, EditKind kind,
                                    const TextMeasure& measure) {
    const int from = SelectionStart();
    const int to = SelectionEnd();
    // Replacing an empty selection with nothing changes no text, so the undo step is left as it
    // is.
    if (from == to && text.empty()) {
        return;
    }
    // This must come before lines_.Replace, because Remember copies the removed characters out of
    // the current text.
    if (undoable) {
        Remember(kind, from,
                 std::u16string_view(Text()).substr(static_cast<std::size_t>(from),
                                                    static_cast<std::size_t>(to - from)),
                 static_cast<int>(text.size()));
    } else {
        undo_ = {};
    }
    lines_.Replace(from, to, text, measure);
    // Example: a selection from 2 to 5 replaced by "ab" leaves anchor and caret at 4.
    anchor_ = caret_ = from + static_cast<int>(text.size());
    caretAfterWrap_ = false;
}

// A run of typing at the caret, or of deleting next to it, stays one step.
void EditableText::Remember(EditKind kind, int from, std::u16string_view removed,
                            int insertedLength) {
    // Only a kept step of the same kind can absorb this edit; Other never merges.
    if (undo_.kept && kind == undo_.kind && kind != EditKind::Other) {
        switch (kind) {
            case EditKind::Typing:
                // Example: a step at 3 with 2 characters typed absorbs typing at 5, giving
                // insertedLength 3; typing over a selection removes text and starts a new step.
                if (removed.empty() && from == undo_.position + undo_.insertedLength) {
                    undo_.insertedLength += insertedLength;
                    return;
                }
                break;
            case EditKind::DeletingBackward:
                // Example: a step at 5 that removed "c" absorbs a backspace removing "b" from 4,
                // becoming "bc" at 4.
                if (undo_.insertedLength == 0 &&
                    from + static_cast<int>(removed.size()) == undo_.position) {
                    undo_.removed.insert(0, removed);
                    undo_.position = from;
                    return;
                }
                break;
            case EditKind::DeletingForward:
                // Forward deletion keeps removing at the same place, so later text goes at the
                // end.
                if (undo_.insertedLength == 0 && from == undo_.position) {
                    undo_.removed.append(removed);
                    return;
                }
                break;
            case EditKind::Other:
                break;
        }
    }
    // A step that does not merge replaces the old one; there is no stack.
    undo_ = {true, kind, from, insertedLength, std::u16string(removed)};
}

void EditableText::DeleteBackward(const TextMeasure& measure) {
    if (!HasSelection()) {
        if (caret_ == 0) {
            return;
        }
        // Moving the anchor one character back makes the selection a whole CR LF or pair, which
        // ReplaceSelection then deletes.
        anchor_ = CharacterBefore(caret_);
    }
    ReplaceSelection(u"", true, EditKind::DeletingBackward, measure);
}

void EditableText::DeleteForward(const TextMeasure& measure) {
    if (!HasSelection()) {
        if (caret_ == lines_.Length()) {
            return;
        }
        anchor_ = CharacterAfter(caret_);
    }
    ReplaceSelection(u"", true, EditKind::DeletingForward, measure);
}

void EditableText::Undo(const TextMeasure& measure) {
    if (!undo_.kept) {
        return;
    }
    const UndoStep step = undo_;
    // The inserted text is copied out before Replace overwrites it, so the reverse step can put it
    // back.
    const std::u16string inserted = Text().substr(static_cast<std::size_t>(step.position),
                                                  static_cast<std::size_t>(step.insertedLength));
    lines_.Replace(step.position, step.position + step.insertedLength, step.removed, measure);
    // The reverse step inserts what was removed and removes what was inserted, so Undo again
    // redoes the edit.
    undo_ = {true, EditKind::Other, step.position, static_cast<int>(step.removed.size()), inserted};
    Select(step.position, step.position + static_cast<int>(step.removed.size()));
}

int EditableText::CharacterBefore(int offset) const {
    offset = Fit(offset);
    if (offset == 0) {
        return 0;
    }
    // From just after a CR LF, offset - 1 lands between CR and LF, and Fit moves it before the CR.
    return Fit(offset - 1);
}

int EditableText::CharacterAfter(int offset) const {
    offset = Fit(offset);
    if (offset >= lines_.Length()) {
        return lines_.Length();
    }
    const auto at = static_cast<std::size_t>(offset);
    // The at + 1 checks keep the read inside the text when a CR or a high surrogate is its last
    // unit.
    if ((Text()[at] == u'\r' && at + 1 < Text().size() && Text()[at + 1] == u'\n') ||
        (IsHighSurrogate(Text()[at]) && at + 1 < Text().size() && IsLowSurrogate(Text()[at + 1]))) {
        return offset + 2;
    }
    return offset + 1;
}

}  // namespace vcl
