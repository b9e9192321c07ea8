/*
 * Routes system window messages to the TWinControl objects that own the windows, through one
 * process-wide map from window handle to entry. Windows of the classes registered here get their
 * control from the creation parameters at WM_NCCREATE and keep it in GWLP_USERDATA. Stock windows
 * are subclassed by installing StockClassWindowProcedure, with their class procedure kept in the
 * map. Both paths hand each message to DeliverMessage, and ReleaseControlWindow undoes either link
 * when a control lets its window go.
 */
#include "platform/vcl/message_dispatch.h"

#include <unordered_map>

#include "platform/vcl/exception_boundary.h"
#include "platform/vcl/win_control.h"

namespace vcl {
namespace {

struct WindowEntry {
    // Null once the control has let the window go.
    TWinControl* control;
    // For a stock window, the procedure of its class.
    WNDPROC stockProcedure;
};

std::unordered_map<HWND, WindowEntry>& Windows() {
    static std::unordered_map<HWND, WindowEntry> windows;
    return windows;
}

LRESULT CALLBACK StockClassWindowProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    const auto found = Windows().find(window);
    if (found == Windows().end()) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Copied, because erasing the entry below would leave a reference into the map dangling while
    // the stock procedure is still needed.
    const WindowEntry entry = found->second;
    // A released stock window that could not be unsubclassed still routes here. It passes every
    // message to its class procedure and leaves the map at WM_NCDESTROY.
    if (entry.control == nullptr) {
        if (message == WM_NCDESTROY) {
            Windows().erase(found);
        }
        return CallWindowProcW(entry.stockProcedure, window, message, wParam, lParam);
    }
    TMessage delivered{message, wParam, lParam, 0};
    DeliverMessage(*entry.control, delivered);
    return delivered.Result;
}

const wchar_t* RegisterOwnClass(const wchar_t* name, const wchar_t* cursor) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // CS_DBLCLKS is what lets windows of the class receive double-click messages.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = OwnClassWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, cursor);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
    return name;
}

}  // namespace

const wchar_t* OwnWindowClassName() {
    // The class is registered on the first call only; later calls return the same name.
    static const wchar_t* const name = RegisterOwnClass(L"VantelleContainer", IDC_ARROW);
    return name;
}

const wchar_t* OwnTextAreaClassName() {
    static const wchar_t* const name = RegisterOwnClass(L"VantelleTextArea", IDC_IBEAM);
    return name;
}

WNDPROC SubclassStockWindow(HWND window, TWinControl& control) {
    // SetWindowLongPtrW returns 0 both on failure and for a previous value of 0, so the last error
    // is cleared first to tell the two apart.
    SetLastError(ERROR_SUCCESS);
    const LONG_PTR replaced = SetWindowLongPtrW(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StockClassWindowProcedure));
    if (replaced == 0) {
        // A stock class always has a procedure: nothing replaced means refused.
        if (GetLastError() == ERROR_SUCCESS) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        }
        return nullptr;
    }
    const auto stockProcedure = reinterpret_cast<WNDPROC>(replaced);
    Windows()[window] = {&control, stockProcedure};
    return stockProcedure;
}

void ReleaseControlWindow(HWND window) {
    const auto found = Windows().find(window);
    if (found == Windows().end()) {
        return;
    }
    WindowEntry& entry = found->second;
    // A null stock procedure marks an own-class window. Clearing its user data sends its later
    // messages to DefWindowProcW.
    if (entry.stockProcedure == nullptr) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        Windows().erase(found);
        return;
    }
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    // The stock procedure is put back only while this module's procedure is still installed. If
    // another subclass sits on top, restoring would cut it out, so the entry stays with its
    // control cleared.
    if (current == &StockClassWindowProcedure) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.stockProcedure));
        Windows().erase(found);
    } else {
        entry.control = nullptr;
    }
}

TWinControl* ControlOfWindow(HWND window) {
    const auto found = Windows().find(window);
    return found != Windows().end() ? found->second.control : nullptr;
}

void DeliverMessage(TWinControl& control, TMessage& message) noexcept {
    try {
        // Exceptions are reported and never leave the window procedure; the message then answers
        // 0.
        control.WndProc(message);
    } catch (...) {
        HandleUncaughtException(std::current_exception());
        message.Result = 0;
    }
    // WM_NCDESTROY is the last message a window gets, so the control drops its handle after
    // handling it.
    if (message.Msg == WM_NCDESTROY) {
        control.ReleaseHandle();
    }
}

LRESULT CALLBACK OwnClassWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The control must arrive as the creation parameter. Messages sent before WM_NCCREATE find no
    // user data and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* control = static_cast<TWinControl*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        Windows()[window] = {control, nullptr};
        control->AttachOwnClassHandle(window);
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    TMessage delivered{message, wParam, lParam, 0};
    DeliverMessage(*control, delivered);
    return delivered.Result;
}

}  // namespace vcl
