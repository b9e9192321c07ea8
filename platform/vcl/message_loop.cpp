/*
 * Runs the thread's message loop, taking plain Tab and Shift+Tab key-downs for form navigation
 * ahead of translation and dispatch; the blocking loop and the drain of pending messages both pass
 * each message through DispatchOneMessage.
 */
#include "platform/vcl/message_loop.h"

#include "platform/vcl/form.h"

namespace vcl {
namespace {

// GetKeyState sets the high bit, which makes the SHORT negative, while the key is down.
bool KeyDown(int virtualKey) {
    return GetKeyState(virtualKey) < 0;
}

}  // namespace

bool HandleNavigationKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || KeyDown(VK_CONTROL) ||
        KeyDown(VK_MENU)) {
        return false;
    }
    // GA_ROOT gives the top-level window of the message's target; when that window is no TForm,
    // Tab goes on to normal dispatch.
    auto* form = dynamic_cast<TForm*>(TWinControl::FromHandle(GetAncestor(message.hwnd, GA_ROOT)));
    if (form == nullptr) {
        return false;
    }
    form->SelectNext(!KeyDown(VK_SHIFT));
    return true;
}

void DispatchOneMessage(const MSG& message) {
    if (HandleNavigationKey(message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int RunMessageLoop() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchOneMessage(message);
    }
    return static_cast<int>(message.wParam);
}

bool ProcessPendingMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            return false;
        }
        DispatchOneMessage(message);
    }
    return true;
}

}  // namespace vcl
