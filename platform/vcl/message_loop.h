// The message loop and the keys the library takes before any window sees them.
#pragma once

#include <windows.h>

namespace vcl {

// The Tab key (with or without Shift, without Ctrl or Alt) moves the focus
// along its form's Tab walk; gives whether `message` was such a key.
bool HandleNavigationKey(const MSG& message);

// Translates and dispatches one message, navigation keys first.
void DispatchOneMessage(const MSG& message);

// Runs until WM_QUIT and gives its exit code.
int RunMessageLoop();

// Dispatches every message that is waiting now; false when WM_QUIT came.
bool ProcessPendingMessages();

}  // namespace vcl
