// The edits of a multi-line field without its window: where the caret may
// stand, what Backspace and Delete take, and the one step of undo.
#include "platform/vcl/editable_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = vcl::EditableText::EditKind;

// Each code unit is one unit wide, so these tests depend on text and caret places, never on pixel
// widths.
class UnitMeasure : public vcl::TextMeasure {
  public:
    void PrefixWidths(std::u16string_view run, std::vector<int>& widths) const override {
        widths.resize(run.size());
        for (std::size_t i = 0; i < run.size(); ++i) {
            widths[i] = static_cast<int>(i + 1);
        }
    }
};

const UnitMeasure kMeasure;

// A fresh edit holding `text`, with the selection collapsed at `caret`.
vcl::EditableText Holding(std::u16string_view text, int caret) {
    vcl::EditableText edit;
    edit.SetText(text, kMeasure);
    edit.Select(caret, caret);
    return edit;
}

// Types one code unit at a time with undo kept and Kind::Typing, as keys arrive one by one.
void TypeAtCaret(vcl::EditableText& edit, std::u16string_view characters) {
    for (char16_t character : characters) {
        edit.ReplaceSelection(std::u16string_view(&character, 1), true, Kind::Typing, kMeasure);
    }
}

TEST(EditableText, TheCaretNeverStandsInsideACharacter) {
    // Offsets: a 0, CR 1, LF 2, b 3, the surrogate pair 4–5, c 6, end 7.
    const vcl::EditableText edit = Holding(u"a\r\nb\U0001F600c", 0);
    const struct {
        int asked;
        int fitted;
    } places[] = {{-4, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 4}, {6, 6}, {7, 7}, {99, 7}};
    for (const auto& place : places) {
        vcl::EditableText copy = edit;
        copy.Select(place.asked, place.asked);
        EXPECT_EQ(copy.Caret(), place.fitted) << "asked " << place.asked;
    }
    // Both steps cross CR LF and the surrogate pair whole, and they stay put at either end of the
    // text.
    EXPECT_EQ(edit.CharacterAfter(1), 3);
    EXPECT_EQ(edit.CharacterBefore(3), 1);
    EXPECT_EQ(edit.CharacterAfter(4), 6);
    EXPECT_EQ(edit.CharacterBefore(6), 4);
    EXPECT_EQ(edit.CharacterAfter(7), 7);
    EXPECT_EQ(edit.CharacterBefore(0), 0);
}

TEST(EditableText, BackspaceAndDeleteTakeOneCharacterOrTheSelection) {
    // Offset 4 is just after CR LF, so one Backspace removes both code units.
    vcl::EditableText edit = Holding(u"ab\r\ncd", 4);
    edit.DeleteBackward(kMeasure);
    EXPECT_EQ(edit.Text(), u"abcd");
    EXPECT_EQ(edit.Caret(), 2);
    edit.DeleteForward(kMeasure);
    EXPECT_EQ(edit.Text(), u"abd");
    // With a selection, Delete removes the selection rather than one character.
    edit.Select(0, 2);
    edit.DeleteForward(kMeasure);
    EXPECT_EQ(edit.Text(), u"d");
    // Backspace at the start and Delete at the end leave the text unchanged.
    edit.Select(0, 0);
    edit.DeleteBackward(kMeasure);
    EXPECT_EQ(edit.Text(), u"d");
    edit.Select(1, 1);
    edit.DeleteForward(kMeasure);
    EXPECT_EQ(edit.Text(), u"d");
}

TEST(EditableText, ARunOfTypingIsOneStepOfUndo) {
    // Typed after "100", the four units " USD" form a single undo step.
    vcl::EditableText edit = Holding(u"100", 3);
    TypeAtCaret(edit, u" USD");
    ASSERT_TRUE(edit.CanUndo());
    edit.Undo(kMeasure);
    EXPECT_EQ(edit.Text(), u"100");
    // The undoing is undone by a second undo, with what came back selected.
    edit.Undo(kMeasure);
    EXPECT_EQ(edit.Text(), u"100 USD");
    EXPECT_EQ(edit.SelectionStart(), 3);
    EXPECT_EQ(edit.SelectionEnd(), 7);
}

TEST(EditableText, ARunOfDeletingIsOneStepOfUndo) {
    // Two Backspaces, like two Deletes below, form one step, and a single undo restores both
    // characters.
    vcl::EditableText edit = Holding(u"abcdef", 4);
    edit.DeleteBackward(kMeasure);
    edit.DeleteBackward(kMeasure);
    EXPECT_EQ(edit.Text(), u"abef");
    edit.Undo(kMeasure);
    EXPECT_EQ(edit.Text(), u"abcdef");

    edit = Holding(u"abcdef", 1);
    edit.DeleteForward(kMeasure);
    edit.DeleteForward(kMeasure);
    EXPECT_EQ(edit.Text(), u"adef");
    edit.Undo(kMeasure);
    EXPECT_EQ(edit.Text(), u"abcdef");
}

TEST(EditableText, TypingElsewhereStartsANewStep) {
    vcl::EditableText edit = Holding(u"abc", 3);
    TypeAtCaret(edit, u"x");
    // Moving the caret ends the run of typing, so this undo removes only the "y".
    edit.Select(0, 0);
    TypeAtCaret(edit, u"y");
    edit.Undo(kMeasure);
    EXPECT_EQ(edit.Text(), u"abcx");
}

TEST(EditableText, ReplacingWithSelectionUndoesWhole) {
    vcl::EditableText edit = Holding(u"from text", 0);
    // Replacing a selection is one step, and undo restores the old words in place of the new.
    edit.Select(5, 9);
    edit.ReplaceSelection(u"words", true, Kind::Other, kMeasure);
    EXPECT_EQ(edit.Text(), u"from words");
    edit.Undo(kMeasure);
    EXPECT_EQ(edit.Text(), u"from text");
}

// As the system's edit field: a change made without undo drops the step kept.
TEST(EditableText, AChangeWithoutUndoDropsTheStep) {
    // ReplaceSelection with undo off leaves nothing to undo, so the Undo that follows changes
    // nothing. SetText likewise clears the step and puts the caret at 0.
    vcl::EditableText edit = Holding(u"", 0);
    TypeAtCaret(edit, u"typed");
    edit.ReplaceSelection(u"\r\nadded\r\n", false, Kind::Other, kMeasure);
    EXPECT_FALSE(edit.CanUndo());
    edit.Undo(kMeasure);
    EXPECT_EQ(edit.Text(), u"typed\r\nadded\r\n");
    TypeAtCaret(edit, u"z");
    edit.SetText(u"anew", kMeasure);
    EXPECT_FALSE(edit.CanUndo());
    EXPECT_EQ(edit.Caret(), 0);
}

}  // namespace
