/*
 * Subclasses the drop-down list of a combo box with SetWindowSubclass. While a style is active the
 * procedure paints the list whole in the style's colours; with none, every message goes straight
 * to the stock procedure. The stock list draws its highlight outside WM_PAINT, so messages that
 * move it are followed by an immediate repaint. The subclass removes itself on WM_NCDESTROY.
 */
#include "platform/vcl/style_drop_list.h"

// Declared over the types of windows.h.
#include <commctrl.h>

#include <string>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_drawing.h"
#include "platform/vcl/style_painter.h"

namespace vcl {
namespace {

// Marks this subclass among any others on the same list; RemoveWindowSubclass needs the same
// procedure and identifier.
constexpr UINT_PTR kDropListSubclassId = 0x56434C32;

// LB_GETTOPINDEX, LB_GETCOUNT, LB_GETCURSEL and LB_GETITEMRECT give the
// entries in view; LB_GETTEXTLEN and LB_GETTEXT each one's text.
void PaintDropList(HWND list, HDC dc) {
    RECT client{};
    GetClientRect(list, &client);
    FillRect(dc, &client, StyleBrush(TStyleColor::Field));
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // Drawing starts at the top entry and stops when an entry's rectangle begins below the client
    // area or LB_GETITEMRECT fails. An empty list (count 0) gets only the field background.
    for (LRESULT index = SendMessageW(list, LB_GETTOPINDEX, 0, 0); index >= 0 && index < count;
         ++index) {
        RECT item{};
        if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
            item.top >= client.bottom) {
            break;
        }
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        // The extra character holds LB_GETTEXT's terminator, which the resize then drops.
        std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
        if (length > 0) {
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(text.data()));
        }
        text.resize(static_cast<size_t>(length > 0 ? length : 0));
        TStyleColor textColor = TStyleColor::FieldText;
        if (index == selected) {
            FillRect(dc, &item, StyleBrush(TStyleColor::Selection));
            textColor = TStyleColor::SelectionText;
        }
        item.left += 3;
        DrawLabelText(dc, list, text, item, StyleColor(textColor), true);
    }
}

// The stock list draws its highlight at once on these, outside WM_PAINT.
bool DrawsOutsidePaint(UINT message) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_KEYDOWN:
        case WM_TIMER:
        case WM_VSCROLL:
        case WM_MOUSEWHEEL:
        case LB_SETCURSEL:
        case LB_SETTOPINDEX:
            return true;
        default:
            return false;
    }
}

LRESULT CALLBACK DropListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(list, DropListProcedure, kDropListSubclassId);
        return DefSubclassProc(list, message, wParam, lParam);
    }
    if (!StyleActive()) {
        return DefSubclassProc(list, message, wParam, lParam);
    }
    switch (message) {
        case WM_ERASEBKGND:
            // WM_PAINT fills the whole client area itself, so the stock background is not drawn.
            return 1;
        case WM_PAINT: {
            const PaintScope paint(list);
            PaintDropList(list, paint.Dc());
            return 0;
        }
        default:
            break;
    }
    // The stock procedure runs first, so the selection has already moved when the forced repaint
    // draws over its highlight.
    const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
    if (DrawsOutsidePaint(message)) {
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    return result;
}

}  // namespace

// CB_GETCOMBOBOXINFO names the list's window.
void FollowDropListWithStyle(HWND comboBox) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // A null handle, a failed query or a combo box without a list window leaves nothing
    // subclassed.
    if (comboBox == nullptr || !GetComboBoxInfo(comboBox, &info) || info.hwndList == nullptr) {
        return;
    }
    SetWindowSubclass(info.hwndList, DropListProcedure, kDropListSubclassId, 0);
}

}  // namespace vcl
