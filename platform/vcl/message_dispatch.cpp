#include "platform/vcl/message_dispatch.h"

#include <commctrl.h>

#include "platform/vcl/exception_boundary.h"
#include "platform/vcl/win_control.h"

namespace vcl {

const wchar_t* OwnWindowClassName() {
    static const wchar_t* const name = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = OwnClassWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = L"VantelleContainer";
        RegisterClassExW(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

void DeliverMessage(TWinControl& control, TMessage& message) noexcept {
    try {
        control.WndProc(message);
    } catch (...) {
        HandleUncaughtException(std::current_exception());
        message.Result = 0;
    }
    if (message.Msg == WM_NCDESTROY) {
        control.ReleaseHandle();
    }
}

LRESULT CALLBACK OwnClassWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* control = static_cast<TWinControl*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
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

LRESULT CALLBACK StockClassSubclassProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR control) {
    TMessage delivered{message, wParam, lParam, 0};
    DeliverMessage(*reinterpret_cast<TWinControl*>(control), delivered);
    return delivered.Result;
}

}  // namespace vcl
