/*
 * Subclasses the open list of a combo box so that, while style hooks are installed, the style
 * paints it. FollowDropList finds the list through GetComboBoxInfo and attaches DropListProcedure.
 * Without hooks each message goes straight to the stock procedure; with them, StyledListMessage
 * takes erasing and painting. Exceptions from the style's drawing go to the uncaught-exception
 * handler instead of the system.
 */
#include "platform/vcl/drop_list.h"

// Declared over the types of windows.h.
#include <commctrl.h>

#include <exception>

#include "platform/vcl/exception_boundary.h"
#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_hooks.h"

namespace vcl {
namespace {

// The list is no control of the library's and receives few messages, so the
// common controls' subclassing serves it.
constexpr UINT_PTR kDropListSubclassId = 0x56434C32;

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

// Erasing is claimed by returning 1, so the style's WM_PAINT covers the background. Other messages
// run the stock code first; then an immediate redraw paints over what the stock list drew outside
// WM_PAINT.
LRESULT StyledListMessage(const TStyleHooks& style, HWND list, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            const PaintScope paint(list);
            style.paintDropList(list, paint.Dc());
            return 0;
        }
        default:
            break;
    }
    const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
    if (DrawsOutsidePaint(message)) {
        RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    return result;
}

LRESULT CALLBACK DropListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    // WM_NCDESTROY is the window's last message, so the subclass is removed here, before the
    // handle goes.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(list, DropListProcedure, kDropListSubclassId);
        return DefSubclassProc(list, message, wParam, lParam);
    }
    const TStyleHooks* style = InstalledStyleHooks();
    if (style == nullptr) {
        return DefSubclassProc(list, message, wParam, lParam);
    }
    // No exception may unwind into the system's window procedure; the message then answers 0.
    try {
        return StyledListMessage(*style, list, message, wParam, lParam);
    } catch (...) {
        HandleUncaughtException(std::current_exception());
        return 0;
    }
}

}  // namespace

// CB_GETCOMBOBOXINFO names the list's window.
void FollowDropList(HWND comboBox) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // A null box, a failed query or a box without a list leaves nothing subclassed.
    if (comboBox == nullptr || !GetComboBoxInfo(comboBox, &info) || info.hwndList == nullptr) {
        return;
    }
    SetWindowSubclass(info.hwndList, DropListProcedure, kDropListSubclassId, 0);
}

}  // namespace vcl
