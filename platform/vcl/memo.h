// A multi-line edit area: wraps long lines, scrolls vertically, takes Enter
// as a new line and never Tab, and holds text of any length.
//
// It is a window of the library's own, not the system's multi-line edit:
// that one walks its whole list of lines for every line it paints and for
// every insertion, so a results area that grows by three lines a conversion
// gets slower with every one. This one keeps the starts of its lines in an
// array (wrapped_text.h), lays out only what a change touches and paints
// only the lines in view, and answers the edit messages (WM_GETTEXT,
// EM_SETSEL, EM_REPLACESEL, EM_LINEINDEX, ...) as the system's edit does.
// To assistive technology it is an edit field too (accessibility/).
// The parts: memo.cpp (messages and text), memo_view.cpp (metrics,
// painting, caret, scrolling), memo_input.cpp (keys, mouse, clipboard).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/vcl/accessibility/text_area_accessibility.h"
#include "platform/vcl/editable_text.h"
#include "platform/vcl/font_measure.h"
#include "platform/vcl/win_control.h"

namespace vcl {

class TMemo;

// The lines of a memo, seen as a list that grows at its end.
class TMemoLines {
  public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}

    // Appends `line` and a line break at the end of the text; when the text
    // does not end with a line break, one goes first, so that the line always
    // starts on a line of its own.
    void Add(std::u16string_view line);
    void Clear();
    // The number of lines as the control shows them, wrapped lines included.
    int Count() const;

  private:
    TMemo& memo_;
};

// The frame drawn outside the border: none, or tiles of one pixel each, the
// inner one a raised edge and the outer one a space of the button-face colour.
enum class TBevelKind { bkNone, bkTile };

class TMemo : public TWinControl {
  public:
    explicit TMemo(TWinControl* parent);

    TMemoLines Lines{*this};

    void SetBevelKind(TBevelKind kind);
    // The short name a screen reader says for the area, in place of a label.
    void SetAccessibleName(std::u16string name) { accessibility_.SetName(std::move(name)); }

    void WndProc(TMessage& message) override;

  private:
    friend class TMemoLines;

    // The outer space and the inner raised edge of the tile bevel, one pixel each.
    static constexpr int kTileBevelWidth = 2;

    // Where text goes and how much of it shows, for the font and the size
    // of the moment; made when first needed after either changes.
    struct Metrics {
        RECT format{};
        int lineHeight = 1;
        int visibleLines = 1;
    };

    // Text and selection (memo.cpp).
    bool HandleTextMessage(TMessage& message);
    void ReplaceSelection(std::u16string_view text, bool undoable, EditableText::EditKind kind);
    void SetAllText(std::u16string_view text);
    void TextChanged();
    void SelectionChanged();
    bool EndsOnFreshLine() const;

    // Metrics, painting, caret and scrolling (memo_view.cpp).
    FontMeasure& FontMeasureOfWindow();
    // The measure, with the text laid out to the width of the moment.
    const TextMeasure& Measure();
    const Metrics& CurrentMetrics();
    void ForgetMetrics();
    void OnPaint();
    void PaintClientArea(HDC dc, const RECT& area);
    void PaintLine(HDC dc, int line, int top);
    void PaintBevel();
    void UpdateCaret();
    void ShowCaretHere();
    void ScrollCaretIntoView();
    void ScrollTo(int topLine);
    void UpdateScrollBar();
    void OnVerticalScroll(WORD action);
    void OnMouseWheel(short delta);
    int LineAtY(int y);
    int OffsetAtPoint(POINT point, bool* afterWrap);
    // The place on `line` nearest to `x` from the text's left edge.
    int OffsetOnLine(int line, int x, bool* afterWrap);
    // The line the caret shows on, and where on it.
    int CaretLine();
    POINT CaretPoint();
    // Where the character at `offset` shows, in client coordinates.
    POINT PointOfOffset(int offset);

    // Keys, mouse and clipboard (memo_input.cpp).
    void OnKeyDown(WPARAM key);
    void OnCharacter(char16_t character);
    void MoveCaret(int offset, bool extend, bool afterWrap = false);
    void MoveVertically(int lines, bool extend);
    void OnLeftButtonDown(POINT point, bool extend);
    void ExtendSelectionTo(POINT point);
    void OnMouseMove(POINT point);
    void OnDragTimer();
    void EndDrag();
    void OnLeftButtonDoubleClick(POINT point);
    void OnContextMenu(POINT screenPoint);
    void OnCompositionStart();
    void Delete(bool backward, bool wholeWord);
    void Copy();
    void Cut();
    void Paste();
    void Undo();

    EditableText document_;
    HFONT font_ = nullptr;
    std::unique_ptr<FontMeasure> measure_;
    Metrics metrics_;
    bool metricsKnown_ = false;
    // The lines were laid out in another font.
    bool layoutStale_ = false;
    // The margins the system's edit field takes for font_, asked once per font.
    HFONT marginsFont_ = nullptr;
    POINT margins_{};
    int topLine_ = 0;
    // The scroll bar is brought up to date when the area paints next, once
    // for every change since, however many lines came.
    bool scrollBarStale_ = false;
    SCROLLINFO shownScroll_{};
    bool dragging_ = false;
    POINT dragPoint_{};
    int wheelRemainder_ = 0;
    bool modified_ = false;
    TBevelKind bevelKind_ = TBevelKind::bkNone;
    TextAreaAccessibility accessibility_;
};

}  // namespace vcl
