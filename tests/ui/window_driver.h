// Drives a window of the form library the way the user's input would: real
// messages posted to the window that has the focus, then pumped through the
// library's own message handling.
#pragma once

#include <windows.h>

#include <string>

namespace ui_testing {

// Dispatches what is waiting, a few rounds, so that posted follow-ups run too.
void Pump();

// Waits for the state a test reads pixels or focus from: dispatches until
// this thread's queue is empty (posted follow-ups, activation and focus
// changes, timers due), then has `window` and every window in it paint
// whatever is still invalid, at once. Never sleeps.
void Settle(HWND window);

// Dispatches until WM_QUIT comes, for a few rounds at most; whether it came.
bool PumpUntilQuit();

// A key that makes no character (Tab, arrows, Enter on a button): down, up.
void PressKey(HWND window, UINT virtualKey);
// Tab (or Shift+Tab) to whichever window has the focus.
void PressTab(bool shift = false);
// One typed character, as the keyboard's translation delivers it.
void TypeChar(HWND window, char16_t character);
// A press of the button with the mouse's left button, as BM_CLICK simulates it.
void ClickButton(HWND button);

std::u16string WindowText(HWND window);

// The window's place in its parent's client area.
RECT BoundsInParent(HWND window);

}  // namespace ui_testing
