// What the memo takes from the user: keys, typed characters, the mouse, its
// menu, the clipboard and the input method, each as in the system's edit field.
#include "platform/vcl/memo.h"

// Declared over the types of windows.h.
#include <imm.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vcl {
namespace {

// Timer id shared by OnMouseMove, which starts or stops it, and by EndDrag, which stops it.
constexpr UINT_PTR kDragTimer = 1;
// How often a drag above or below the text scrolls one more line.
constexpr UINT kDragScrollMs = 100;

// GetKeyState sets the high bit, which makes the SHORT negative, when the key was down as of the
// message being handled.
bool KeyIsDown(int key) {
    return GetKeyState(key) < 0;
}

// The clipboard is open for one scope and closed at its end, however it ends.
class ClipboardScope {
  public:
    // OpenClipboard fails while another window holds the clipboard. open_ records the result so
    // that the destructor closes only what this scope opened.
    explicit ClipboardScope(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~ClipboardScope() {
        if (open_) {
            CloseClipboard();
        }
    }
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;

    bool Open() const { return open_; }

  private:
    bool open_;
};

// Lets a unique_ptr own an HMENU, so the menu is destroyed with DestroyMenu when its owner goes
// out of scope.
struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using UniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// The commands of the edit field's own menu, in its order.
enum MenuCommand : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };

}  // namespace

// Shift extends the selection from its anchor, and Ctrl moves by words. Both modifiers are read
// for this message, so they can be held together. Keys not listed are ignored here.
void TMemo::OnKeyDown(WPARAM key) {
    const bool shift = KeyIsDown(VK_SHIFT);
    const bool control = KeyIsDown(VK_CONTROL);
    const WrappedText& lines = document_.Lines();
    const std::u16string& text = document_.Text();
    const int caret = document_.Caret();
    switch (key) {
        case VK_LEFT:
            // A plain Left with a selection collapses it to its start instead of moving past it.
            // Right below does the same at the selection's end.
            if (!shift && !control && document_.HasSelection()) {
                MoveCaret(document_.SelectionStart(), false);
            } else {
                MoveCaret(
                    control ? PreviousWordStart(text, caret) : document_.CharacterBefore(caret),
                    shift);
            }
            break;
        case VK_RIGHT:
            if (!shift && !control && document_.HasSelection()) {
                MoveCaret(document_.SelectionEnd(), false);
            } else {
                MoveCaret(control ? NextWordStart(text, caret) : document_.CharacterAfter(caret),
                          shift);
            }
            break;
        case VK_UP:
            MoveVertically(-1, shift);
            break;
        case VK_DOWN:
            MoveVertically(1, shift);
            break;
        // Page Up and Page Down move by the number of whole lines in view. For example, with 12
        // visible lines the caret moves 12 lines and the view scrolls as far.
        case VK_PRIOR:
            MoveVertically(-CurrentMetrics().visibleLines, shift);
            break;
        case VK_NEXT:
            MoveVertically(CurrentMetrics().visibleLines, shift);
            break;
        case VK_HOME:
            // Home goes to the start of the caret's display line, so in a wrapped paragraph it
            // stops at the wrap. Ctrl+Home goes to offset 0.
            MoveCaret(control ? 0 : lines.LineStart(CaretLine()), shift);
            break;
        case VK_END:
            if (control) {
                MoveCaret(lines.Length(), shift);
            } else {
                const int line = CaretLine();
                // End on a wrapped line passes afterWrap. The caret then stays at the end of this
                // line rather than showing at the start of the next line, which has the same
                // offset.
                MoveCaret(lines.LineEnd(line), shift, lines.IsWrapped(line));
            }
            break;
        case VK_DELETE:
            // Shift+Delete cuts. Delete alone or with Ctrl deletes forward, Ctrl taking the rest
            // of the word.
            if (shift && !control) {
                Cut();
            } else {
                Delete(false, control);
            }
            break;
        case VK_INSERT:
            // Ctrl+Insert copies and Shift+Insert pastes. Both modifiers together do nothing.
            if (control && !shift) {
                Copy();
            } else if (shift && !control) {
                Paste();
            }
            break;
        default:
            break;
    }
}

// Control characters below a space trigger editing commands. Any other unit below a space, tab
// included, is dropped without changing the text.
void TMemo::OnCharacter(char16_t character) {
    switch (character) {
        case u'\t':
            // Tab moves the focus; it is never text here, however it arrives.
            break;
        case u'\b':
            Delete(true, false);
            break;
        case 0x7F:
            // Ctrl+Backspace.
            Delete(true, true);
            break;
        case u'\r':
            // Enter always inserts the two-unit CR LF pair, never a lone CR.
            ReplaceSelection(u"\r\n", true, EditableText::EditKind::Typing);
            break;
        case 0x01:
            // The selection changes without going through MoveCaret, so the view is not scrolled.
            // SelectionChanged still reports the change.
            document_.SelectAll();
            SelectionChanged();
            break;
        case 0x03:
            Copy();
            break;
        case 0x16:
            Paste();
            break;
        case 0x18:
            Cut();
            break;
        case 0x1A:
            Undo();
            break;
        default:
            // Printable units only. A surrogate half is at or above a space, so it is inserted on
            // its own, one unit per call.
            if (character >= u' ') {
                ReplaceSelection(std::u16string_view(&character, 1), true,
                                 EditableText::EditKind::Typing);
            }
            break;
    }
}

void TMemo::MoveCaret(int offset, bool extend, bool afterWrap) {
    // With extend, the anchor stays and only the caret moves, growing or shrinking the selection.
    // Without it, anchor and caret both go to offset, collapsing the selection. The caret is then
    // scrolled into view before the change is reported.
    document_.Select(extend ? document_.Anchor() : offset, offset, afterWrap);
    ScrollCaretIntoView();
    SelectionChanged();
}

// Up, Down and the page keys keep the caret's distance from the left edge as
// near as the target line allows; a page also scrolls the view by a page.
void TMemo::MoveVertically(int lines, bool extend) {
    const WrappedText& text = document_.Lines();
    const int line = CaretLine();
    // The caret's x is measured in pixels on its display line. Up and Down therefore keep the
    // visual column across proportional text, not a count of characters.
    const int x = text.XOfOffset(line, document_.Caret(), Measure());
    const int target = std::clamp(line + lines, 0, text.LineCount() - 1);
    // Only page moves scroll the view themselves; single-line moves rely on MoveCaret's
    // ScrollCaretIntoView. For example, with topLine_ 40 and Page Down by 20, the view goes to 60
    // (clamped by ScrollTo) before the caret is placed.
    if (lines < -1 || lines > 1) {
        ScrollTo(topLine_ + lines);
    }
    bool afterWrap = false;
    const int offset = OffsetOnLine(target, x, &afterWrap);
    MoveCaret(offset, extend, afterWrap);
}

// Backspace and Delete, and with Ctrl the rest of the word on that side.
void TMemo::Delete(bool backward, bool wholeWord) {
    const std::u16string& text = document_.Text();
    const int caret = document_.Caret();
    // With Ctrl and no selection, the span from the caret to the word boundary on that side is
    // selected first, so the delete below removes it in one step. An existing selection is left as
    // it is.
    if (wholeWord && !document_.HasSelection()) {
        document_.Select(backward ? PreviousWordStart(text, caret) : NextWordStart(text, caret),
                         caret);
    }
    // Length is compared before and after the delete. A call that removes nothing therefore
    // neither marks the memo modified nor raises TextChanged.
    const int length = document_.Lines().Length();
    if (backward) {
        document_.DeleteBackward(Measure());
    } else {
        document_.DeleteForward(Measure());
    }
    if (document_.Lines().Length() != length) {
        modified_ = true;
        TextChanged();
    }
}

// Focus comes first, so one click both activates the memo and places the caret. Shift+click
// (extend) keeps the anchor and selects up to the point.
void TMemo::OnLeftButtonDown(POINT point, bool extend) {
    if (!Focused()) {
        SetFocus();
    }
    bool afterWrap = false;
    const int offset = OffsetAtPoint(point, &afterWrap);
    document_.Select(extend ? document_.Anchor() : offset, offset, afterWrap);
    dragging_ = true;
    dragPoint_ = point;
    // Mouse capture keeps move messages arriving while the button is held outside the window,
    // until EndDrag releases it.
    SetCapture(Handle());
    SelectionChanged();
}

// Moves only the caret end, keeping the anchor set by the button press. It also scrolls the
// caret's line into view, which is what makes a drag past the edge scroll.
void TMemo::ExtendSelectionTo(POINT point) {
    bool afterWrap = false;
    const int offset = OffsetAtPoint(point, &afterWrap);
    document_.Select(document_.Anchor(), offset, afterWrap);
    ScrollCaretIntoView();
    SelectionChanged();
}

// Above or below the text, a drag goes on scrolling while the button is held.
void TMemo::OnMouseMove(POINT point) {
    if (!dragging_) {
        return;
    }
    dragPoint_ = point;
    const RECT& format = CurrentMetrics().format;
    // Outside the format rectangle, the timer keeps re-extending the selection even while the
    // mouse stands still; back inside, the timer stops. Each tick moves by as many lines as the
    // point lies beyond the edge: 40 pixels above with 16-pixel lines gives 3 lines per tick.
    if (point.y < format.top || point.y >= format.bottom) {
        SetTimer(Handle(), kDragTimer, kDragScrollMs, nullptr);
    } else {
        KillTimer(Handle(), kDragTimer);
    }
    ExtendSelectionTo(point);
}

// Re-applies the last mouse point on each tick. The view has scrolled in the meantime, so the same
// point now maps to a line further on.
void TMemo::OnDragTimer() {
    if (dragging_) {
        ExtendSelectionTo(dragPoint_);
    }
}

void TMemo::EndDrag() {
    // Returns at once when no drag is running, so repeated calls do nothing.
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    KillTimer(Handle(), kDragTimer);
    // Capture is released only if this window still holds it, which leaves capture taken by
    // another window alone.
    if (GetCapture() == Handle()) {
        ReleaseCapture();
    }
}

void TMemo::OnLeftButtonDoubleClick(POINT point) {
    bool afterWrap = false;
    // Selects the word around the clicked offset, with the anchor at its start and the caret at
    // its end.
    const auto [start, end] = WordAround(document_.Text(), OffsetAtPoint(point, &afterWrap));
    document_.Select(start, end);
    SelectionChanged();
}

// The edit field's own menu, in the words of a Chinese system. From the
// keyboard (no point) it opens at the caret.
void TMemo::OnContextMenu(POINT screenPoint) {
    if (!Focused()) {
        SetFocus();
    }
    // WM_CONTEXTMENU gives (-1, -1) when the menu is opened from the keyboard. The caret point is
    // in client coordinates and is converted, because TrackPopupMenu takes screen coordinates.
    if (screenPoint.x == -1 && screenPoint.y == -1) {
        screenPoint = CaretPoint();
        ClientToScreen(Handle(), &screenPoint);
    }
    // The menu is destroyed when the function returns, whatever is chosen.
    const UniqueMenu menu(CreatePopupMenu());
    if (!menu) {
        return;
    }
    const bool selection = document_.HasSelection();
    // Each item is enabled or grayed from the state at the moment the menu opens. Its id is the
    // MenuCommand value that the switch below acts on.
    const auto add = [&](UINT command, const wchar_t* caption, bool enabled) {
        AppendMenuW(menu.get(), MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), command, caption);
    };
    add(kUndo, L"撤消(&U)", document_.CanUndo());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    add(kCut, L"剪切(&T)", selection);
    add(kCopy, L"复制(&C)", selection);
    add(kPaste, L"粘贴(&P)", IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE);
    add(kDelete, L"删除(&D)", selection);
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    // Select All is grayed only when the selection already covers the whole text, for example 0 to
    // 120 in a 120-unit text.
    add(kSelectAll, L"全选(&A)",
        document_.SelectionEnd() - document_.SelectionStart() < document_.Lines().Length());
    // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND, and return
    // 0 on dismissal, which the default case ignores. TPM_NONOTIFY keeps menu notifications away
    // from the window.
    const auto chosen =
        static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                         screenPoint.x, screenPoint.y, 0, Handle(), nullptr));
    switch (chosen) {
        case kUndo:
            Undo();
            break;
        case kCut:
            Cut();
            break;
        case kCopy:
            Copy();
            break;
        case kPaste:
            Paste();
            break;
        case kDelete:
            // Delete removes the selection without touching the clipboard, unlike Cut.
            ReplaceSelection(u"", true, EditableText::EditKind::Other);
            break;
        case kSelectAll:
            document_.SelectAll();
            SelectionChanged();
            break;
        default:
            break;
    }
}

// The input method's composition shows at the caret, in the area's font.
void TMemo::OnCompositionStart() {
    // CFS_POINT puts the composition window's top-left at the caret, in client coordinates. The
    // font is set only when the memo has its own font and GetObjectW can describe it.
    HIMC context = ImmGetContext(Handle());
    if (context == nullptr) {
        return;
    }
    COMPOSITIONFORM place{};
    place.dwStyle = CFS_POINT;
    place.ptCurrentPos = CaretPoint();
    ImmSetCompositionWindow(context, &place);
    LOGFONTW font{};
    if (font_ != nullptr && GetObjectW(font_, sizeof font, &font) != 0) {
        ImmSetCompositionFontW(context, &font);
    }
    ImmReleaseContext(Handle(), context);
}

void TMemo::Copy() {
    // Without a selection nothing is copied, so the clipboard keeps its previous contents.
    if (!document_.HasSelection()) {
        return;
    }
    const std::u16string text = document_.SelectedText();
    const ClipboardScope clipboard(Handle());
    // EmptyClipboard also makes this window the clipboard owner. If opening or emptying fails, the
    // copy is dropped without notice.
    if (!clipboard.Open() || !EmptyClipboard()) {
        return;
    }
    // Allocates room for the text plus the terminating zero that CF_UNICODETEXT needs. Units are
    // copied one for one, since wchar_t is 16 bits on Windows, as char16_t is.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (memory == nullptr) {
        return;
    }
    if (auto* units = static_cast<wchar_t*>(GlobalLock(memory))) {
        std::copy(text.begin(), text.end(), units);
        units[text.size()] = L'\0';
        GlobalUnlock(memory);
        // Once SetClipboardData succeeds, the system owns the memory and it must not be freed. Any
        // failure falls through to GlobalFree.
        if (SetClipboardData(CF_UNICODETEXT, memory) != nullptr) {
            return;
        }
    }
    GlobalFree(memory);
}

void TMemo::Cut() {
    if (document_.HasSelection()) {
        // Copy runs first, while the selection still exists.
        Copy();
        ReplaceSelection(u"", true, EditableText::EditKind::Other);
    }
}

void TMemo::Paste() {
    std::u16string text;
    {
        const ClipboardScope clipboard(Handle());
        if (!clipboard.Open()) {
            return;
        }
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const auto* units =
            data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
        if (units == nullptr) {
            return;
        }
        // A text without its terminating zero ends where its memory does.
        const wchar_t* end = std::find(units, units + GlobalSize(data) / sizeof(wchar_t), L'\0');
        // The wchar_t units are taken as char16_t unchanged. The length counts up to the first
        // zero, so anything after an embedded zero is dropped.
        text.assign(reinterpret_cast<const char16_t*>(units),
                    static_cast<std::size_t>(end - units));
        GlobalUnlock(data);
    }
    ReplaceSelection(text, true, EditableText::EditKind::Other);
}

void TMemo::Undo() {
    if (!document_.CanUndo()) {
        return;
    }
    document_.Undo(Measure());
    // modified_ is set true, never cleared, whatever state the undo restores.
    modified_ = true;
    TextChanged();
}

}  // namespace vcl
