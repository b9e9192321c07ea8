/*
 * Handles the memo's messages and its changes of text. WndProc first offers each message to
 * HandleTextMessage, which answers the edit-field protocol from document_ and its wrapped lines.
 * Everything else goes to the painting, input, scrolling and accessibility handlers, or falls
 * through to TWinControl::WndProc. Every change of text runs through ReplaceSelection or
 * SetAllText and then TextChanged, while changes of selection only take SelectionChanged.
 * TMemoLines, a friend, appends through the same ReplaceSelection path so that its additions
 * repaint and report like any other edit.
 */
#include "platform/vcl/memo.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/vcl/message_dispatch.h"

namespace vcl {
namespace {

// The point of a mouse message, signed: left of or above the window it is negative.
POINT PointOf(LPARAM lParam) {
    // Casting each 16-bit half to short sign-extends it: a LOWORD of 0xFFF6 gives x = -10 rather
    // than 65526.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// The text of WM_SETTEXT and EM_REPLACESEL; a null one is empty.
std::u16string_view TextOf(LPARAM lParam) {
    // The cast to char16_t relies on wchar_t being 16 bits on Windows; wcslen finds the length
    // from the terminator.
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    return text != nullptr
               ? std::u16string_view(reinterpret_cast<const char16_t*>(text), std::wcslen(text))
               : std::u16string_view();
}

}  // namespace

TMemo::TMemo(TWinControl* parent) : TWinControl(parent) {
    // Tab stop, colour and size are set before the handle is made from the library's own text-area
    // class.
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds({0, 0, 185, 89});
    CreateHandle({nullptr, WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                  WS_EX_CLIENTEDGE, OwnTextAreaClassName()});
    // The default range of a scroll bar would show a thumb in an empty area.
    UpdateScrollBar();
}

void TMemo::WndProc(TMessage& message) {
    // Edit-protocol messages are answered entirely there and never reach the base class.
    if (HandleTextMessage(message)) {
        return;
    }
    switch (message.Msg) {
        case WM_PAINT:
            OnPaint();
            message.Result = 0;
            return;
        case WM_ERASEBKGND:
            // The painting fills the background itself, in one go with the text.
            message.Result = 1;
            return;
        case WM_PRINTCLIENT: {
            // What PrintWindow and animations ask for: the client area into their DC.
            RECT client{};
            GetClientRect(Handle(), &client);
            PaintClientArea(reinterpret_cast<HDC>(message.WParam), client);
            message.Result = 0;
            return;
        }
        case WM_SIZE:
            // A new size changes the wrap width and the number of visible lines, so the cached
            // metrics are dropped; the message still goes on to the base class.
            ForgetMetrics();
            break;
        case WM_SETFONT:
            // A new font makes the measure object and every wrapped line stale, so both are
            // rebuilt on next use; font_ is kept for WM_GETFONT and the message stops here.
            font_ = reinterpret_cast<HFONT>(message.WParam);
            measure_.reset();
            layoutStale_ = true;
            ForgetMetrics();
            message.Result = 0;
            return;
        case WM_GETFONT:
            message.Result = reinterpret_cast<LRESULT>(font_);
            return;
        case WM_SETFOCUS:
            // The base class sees the focus first, then the caret is made; this case returns
            // rather than passing the message on a second time.
            TWinControl::WndProc(message);
            ShowCaretHere();
            // A selection shows only while the area has the focus.
            if (document_.HasSelection()) {
                InvalidateRect(Handle(), nullptr, FALSE);
            }
            return;
        case WM_KILLFOCUS:
            // A drag in progress ends with the focus, and the caret made on WM_SETFOCUS goes;
            // unlike WM_SETFOCUS this case then falls through to the base class.
            EndDrag();
            DestroyCaret();
            if (document_.HasSelection()) {
                InvalidateRect(Handle(), nullptr, FALSE);
            }
            break;
        case WM_GETDLGCODE:
            // Asking for all keys keeps the dialog manager from taking Enter, which the memo turns
            // into a new line.
            message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
            return;
        case WM_CHAR:
            OnCharacter(static_cast<char16_t>(message.WParam));
            message.Result = 0;
            return;
        case WM_KEYDOWN:
            OnKeyDown(message.WParam);
            message.Result = 0;
            return;
        case WM_SYSKEYDOWN:
            // Alt+Backspace undoes, as in every edit field of the system.
            if (message.WParam == VK_BACK && (HIWORD(message.LParam) & KF_ALTDOWN) != 0) {
                Undo();
                message.Result = 0;
                return;
            }
            break;
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(PointOf(message.LParam), (message.WParam & MK_SHIFT) != 0);
            message.Result = 0;
            return;
        case WM_LBUTTONDBLCLK:
            OnLeftButtonDoubleClick(PointOf(message.LParam));
            message.Result = 0;
            return;
        case WM_MOUSEMOVE:
            OnMouseMove(PointOf(message.LParam));
            message.Result = 0;
            return;
        case WM_LBUTTONUP:
        // Losing the mouse capture ends a drag just as releasing the button does, so a drag stops
        // even when another window takes the capture.
        case WM_CAPTURECHANGED:
            EndDrag();
            message.Result = 0;
            return;
        case WM_TIMER:
            // Every WM_TIMER is taken as the drag tick and stops here.
            OnDragTimer();
            message.Result = 0;
            return;
        case WM_VSCROLL:
            OnVerticalScroll(LOWORD(message.WParam));
            message.Result = 0;
            return;
        case WM_MOUSEWHEEL:
            OnMouseWheel(GET_WHEEL_DELTA_WPARAM(message.WParam));
            message.Result = 0;
            return;
        case WM_CONTEXTMENU:
            // For WM_CONTEXTMENU the point is in screen coordinates, and (-1, -1) when the menu is
            // raised from the keyboard; PointOf keeps both signed.
            OnContextMenu(PointOf(message.LParam));
            message.Result = 0;
            return;
        case WM_IME_STARTCOMPOSITION:
            // Falls through, so the base class still sees the start of the composition.
            OnCompositionStart();
            break;
        case WM_GETOBJECT:
            message.Result =
                accessibility_.AnswerGetObject(Handle(), message.WParam, message.LParam);
            // A zero answer means the accessibility object gave nothing, so the message goes on to
            // the base class.
            if (message.Result != 0) {
                return;
            }
            break;
        case WM_DESTROY:
            accessibility_.WindowGoing();
            break;
        case WM_ENABLE:
            InvalidateRect(Handle(), nullptr, FALSE);
            break;
        case WM_NCCALCSIZE:
            if (bevelKind_ == TBevelKind::bkTile) {
                // lParam: the proposed window rectangle first, in either form of the message.
                auto* proposed = reinterpret_cast<RECT*>(message.LParam);
                // Shrinks the client area by kTileBevelWidth on each side: a 100×50 proposal
                // becomes 96×46, leaving the two-pixel ring the bevel paints.
                InflateRect(proposed, -kTileBevelWidth, -kTileBevelWidth);
            }
            // The frame may have changed the client area, so metrics are dropped whether or not
            // there is a bevel.
            ForgetMetrics();
            break;
        case WM_NCPAINT:
            if (bevelKind_ == TBevelKind::bkTile) {
                // The bevel covers the whole ring, the client edge included.
                message.Result = DefaultHandler(message);
                PaintBevel();
                return;
            }
            break;
        default:
            break;
    }
    TWinControl::WndProc(message);
}

// The messages of the system's edit field that its users send it, answered
// the same way.
bool TMemo::HandleTextMessage(TMessage& message) {
    // The text's length in UTF-16 units, the bound for every offset below.
    const int length = document_.Lines().Length();
    switch (message.Msg) {
        case WM_GETTEXTLENGTH:
            message.Result = length;
            return true;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<wchar_t*>(message.LParam);
            const auto room = static_cast<std::size_t>(message.WParam);
            if (buffer == nullptr || room == 0) {
                message.Result = 0;
                return true;
            }
            // WParam counts the terminator: with room 5 and a 12-character text, 4 characters are
            // copied and the result is 4.
            const std::size_t copied = std::min(room - 1, static_cast<std::size_t>(length));
            std::copy_n(document_.Text().data(), copied, buffer);
            buffer[copied] = L'\0';
            message.Result = static_cast<LRESULT>(copied);
            return true;
        }
        case WM_SETTEXT:
            SetAllText(TextOf(message.LParam));
            message.Result = TRUE;
            return true;
        case EM_GETSEL: {
            const auto start = static_cast<DWORD>(document_.SelectionStart());
            const auto end = static_cast<DWORD>(document_.SelectionEnd());
            if (auto* startOut = reinterpret_cast<DWORD*>(message.WParam)) {
                *startOut = start;
            }
            if (auto* endOut = reinterpret_cast<DWORD*>(message.LParam)) {
                *endOut = end;
            }
            // When the end exceeds a word, as with start 3 and end 70000, the pair cannot be
            // packed and the result is -1; the out-parameters still hold both.
            message.Result = end > 0xFFFF ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
            return true;
        }
        case EM_SETSEL: {
            // Negative ends count as past the end; a start of -1 keeps only the caret.
            const auto clamp = [length](WPARAM value) {
                // Cast to DWORD, -1 becomes 0xFFFFFFFF and clamps to length, so EM_SETSEL(0, -1)
                // selects everything.
                return static_cast<int>(
                    std::min<DWORD>(static_cast<DWORD>(value), static_cast<DWORD>(length)));
            };
            if (static_cast<int>(message.WParam) == -1) {
                document_.Select(document_.Caret(), document_.Caret());
            } else {
                document_.Select(clamp(message.WParam), clamp(static_cast<WPARAM>(message.LParam)));
            }
            SelectionChanged();
            message.Result = 0;
            return true;
        }
        case EM_REPLACESEL:
            // A nonzero WParam asks for an undoable replacement, as it does for the system's edit
            // field.
            ReplaceSelection(TextOf(message.LParam), message.WParam != 0,
                             EditableText::EditKind::Other);
            message.Result = 0;
            return true;
        case EM_GETLINECOUNT:
            message.Result = document_.Lines().LineCount();
            return true;
        case EM_LINEINDEX: {
            const auto line = static_cast<int>(message.WParam);
            const WrappedText& lines = document_.Lines();
            // A line at or past the count gives -1; a negative line stands for the caret's line.
            if (line >= lines.LineCount()) {
                message.Result = -1;
            } else {
                message.Result =
                    lines.LineStart(line < 0 ? lines.LineOfOffset(document_.Caret()) : line);
            }
            return true;
        }
        case EM_LINELENGTH: {
            const WrappedText& lines = document_.Lines();
            const auto at = static_cast<int>(message.WParam);
            if (at >= 0) {
                // Offsets past the end clamp to length and so measure the last line.
                const int line = lines.LineOfOffset(std::min(at, length));
                message.Result = lines.LineEnd(line) - lines.LineStart(line);
                return true;
            }
            // -1: the characters of the selection's lines that are not selected.
            const int first = lines.LineOfOffset(document_.SelectionStart());
            const int last = lines.LineOfOffset(document_.SelectionEnd());
            // Example: a selection 5..12 whose first line starts at 3 and whose last line ends at
            // 15 gives (5 - 3) + (15 - 12) = 5.
            message.Result = (document_.SelectionStart() - lines.LineStart(first)) +
                             (lines.LineEnd(last) - document_.SelectionEnd());
            return true;
        }
        case EM_LINEFROMCHAR: {
            const auto at = static_cast<int>(message.WParam);
            // A negative offset stands for the line of the selection's start.
            message.Result = document_.Lines().LineOfOffset(at < 0 ? document_.SelectionStart()
                                                                   : std::min(at, length));
            return true;
        }
        case EM_GETFIRSTVISIBLELINE:
            message.Result = topLine_;
            return true;
        case EM_POSFROMCHAR: {
            // Past the last character there is no place.
            const auto at = static_cast<int>(message.WParam);
            if (at < 0 || at >= length) {
                message.Result = -1;
                return true;
            }
            const POINT place = PointOfOffset(at);
            // Each coordinate is cut to a signed 16-bit half, so places beyond ±32767 pixels do
            // not survive the packing.
            message.Result = MAKELONG(static_cast<short>(place.x), static_cast<short>(place.y));
            return true;
        }
        case EM_CHARFROMPOS: {
            bool afterWrap = false;
            const int at = OffsetAtPoint(PointOf(message.LParam), &afterWrap);
            // Both halves are cut to 16 bits: an offset of 70000 reports 4464 in the low word.
            message.Result = MAKELONG(static_cast<WORD>(at),
                                      static_cast<WORD>(document_.Lines().LineOfOffset(at)));
            return true;
        }
        case EM_SCROLLCARET:
            ScrollCaretIntoView();
            message.Result = TRUE;
            return true;
        case EM_LINESCROLL:
            // Only the line count in LParam is used; ScrollTo gets the new top line.
            ScrollTo(topLine_ + static_cast<int>(message.LParam));
            message.Result = TRUE;
            return true;
        case EM_CANUNDO:
            message.Result = document_.CanUndo() ? TRUE : FALSE;
            return true;
        case EM_UNDO:
        case WM_UNDO:
            Undo();
            message.Result = TRUE;
            return true;
        case EM_EMPTYUNDOBUFFER:
            document_.EmptyUndo();
            message.Result = 0;
            return true;
        case EM_GETMODIFY:
            // modified_ turns true on each ReplaceSelection that edits and false on SetAllText or
            // EM_SETMODIFY with a zero WParam.
            message.Result = modified_ ? TRUE : FALSE;
            return true;
        case EM_SETMODIFY:
            modified_ = message.WParam != 0;
            message.Result = 0;
            return true;
        case WM_CUT:
            Cut();
            message.Result = 0;
            return true;
        case WM_COPY:
            Copy();
            message.Result = 0;
            return true;
        case WM_PASTE:
            Paste();
            message.Result = 0;
            return true;
        case WM_CLEAR:
            // Deletes the selection as an undoable edit; with nothing selected, ReplaceSelection
            // returns without a change.
            ReplaceSelection(u"", true, EditableText::EditKind::Other);
            message.Result = 0;
            return true;
        default:
            return false;
    }
}

void TMemo::ReplaceSelection(std::u16string_view text, bool undoable, EditableText::EditKind kind) {
    // With nothing selected and nothing to insert, the call is a no-op: the text, modified_ and
    // the undo history stay as they are.
    if (!document_.HasSelection() && text.empty()) {
        return;
    }
    // Measure() hands over the current font measure with the text laid out to the width of the
    // moment.
    document_.ReplaceSelection(text, undoable, kind, Measure());
    modified_ = true;
    TextChanged();
}

void TMemo::SetAllText(std::u16string_view text) {
    document_.SetText(text, Measure());
    // Replacing all the text counts as unmodified and starts the view at the first line again
    // before the common steps.
    modified_ = false;
    topLine_ = 0;
    TextChanged();
}

void TMemo::TextChanged() {
    // The scroll bar is only marked here and is brought up to date at the next paint, so many
    // additions in a row cost one update.
    scrollBarStale_ = true;
    // The caret is scrolled into view before the repaint is asked for, so that repaint uses the
    // new top line.
    ScrollCaretIntoView();
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateCaret();
    TextAreaAccessibility::ValueChanged(Handle());
}

void TMemo::SelectionChanged() {
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateCaret();
}

// The last line begins at the end of the text exactly when the text ends
// with a line break (or is empty): a wrap never leaves an empty last line.
bool TMemo::EndsOnFreshLine() const {
    const std::u16string& text = document_.Text();
    // A text ending in a lone '\r' counts as ending on a fresh line as well.
    return text.empty() || text.back() == u'\n' || text.back() == u'\r';
}

void TMemoLines::Add(std::u16string_view line) {
    // Nothing is added before the window exists.
    if (memo_.Handle() == nullptr) {
        return;
    }
    std::u16string addition;
    addition.reserve(line.size() + 4);
    // Adding "b" to the text "a" appends "\r\nb\r\n"; adding it to "a\r\n" appends only "b\r\n".
    if (!memo_.EndsOnFreshLine()) {
        addition += u"\r\n";
    }
    addition += line;
    addition += u"\r\n";
    // As EM_SETSEL to the end and EM_REPLACESEL without undo would.
    const int end = memo_.document_.Lines().Length();
    memo_.document_.Select(end, end);
    // Not undoable, like EM_REPLACESEL with a WParam of FALSE.
    memo_.ReplaceSelection(addition, false, EditableText::EditKind::Other);
}

void TMemoLines::Clear() {
    memo_.SetText(u"");
}

int TMemoLines::Count() const {
    // An empty text counts no lines, whatever the wrapped layout reports.
    if (memo_.document_.Text().empty()) {
        return 0;
    }
    // The empty line after a final line break is where the next line goes, not a line.
    const int shown = memo_.document_.Lines().LineCount();
    // Example: "a\r\nb\r\n" shows three lines, the third empty, and counts 2.
    return memo_.EndsOnFreshLine() ? shown - 1 : shown;
}

}  // namespace vcl
