#include "tests/ui/window_driver.h"

#include "platform/vcl/message_loop.h"

namespace ui_testing {
namespace {

// A bound that only a window which invalidates itself on every paint would
// reach; the test would then read a window that never settles.
constexpr int kMostSettleRounds = 1000;

}  // namespace

void Pump() {
    for (int round = 0; round < 5; ++round) {
        vcl::ProcessPendingMessages();
    }
}

void Settle(HWND window) {
    for (int round = 0; round < kMostSettleRounds; ++round) {
        vcl::ProcessPendingMessages();
        if (HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
            break;
        }
    }
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool PumpUntilQuit() {
    for (int round = 0; round < 10; ++round) {
        if (!vcl::ProcessPendingMessages()) {
            return true;
        }
    }
    return false;
}

void PressKey(HWND window, UINT virtualKey) {
    PostMessageW(window, WM_KEYDOWN, virtualKey, 1);
    PostMessageW(window, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
    Pump();
}

// The Shift state lives in the thread's keyboard state, where GetKeyState reads it.
void PressTab(bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    Pump();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

void TypeChar(HWND window, char16_t character) {
    PostMessageW(window, WM_CHAR, character, 1);
    Pump();
}

void ClickButton(HWND button) {
    SendMessageW(button, BM_CLICK, 0, 0);
    Pump();
}

std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    return std::u16string(text.begin(), text.end());
}

RECT BoundsInParent(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

}  // namespace ui_testing
