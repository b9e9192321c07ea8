// The way in for window messages: one window procedure for the library's own
// container class, one for the stock controls it subclasses, and the
// boundary between them and the objects, which no exception crosses.
//
// Each window of the library is known by its handle in a table of this
// thread's own, not by a window property: under Wine every property lookup
// is a call to the window server, and it would be made for every message.
// Windows and their controls live on the user-interface thread, the only
// one that uses the table.
#pragma once

#include <windows.h>

namespace vcl {

class TWinControl;
struct TMessage;

// The registered class of forms, pages and group boxes.
const wchar_t* OwnWindowClassName();
// The registered class of the library's text areas: the same procedure,
// with the text cursor.
const wchar_t* OwnTextAreaClassName();

// The object of a window of the library's own class comes with WM_NCCREATE,
// as the creation parameter, and is kept in the window's user data.
LRESULT CALLBACK OwnClassWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the library's procedure in place of a stock window's (button, edit,
// ...) and gives the one it replaced, which the control calls for the
// default handling; null when the system refused (GetLastError says why).
WNDPROC SubclassStockWindow(HWND window, TWinControl& control);

// The window stops reaching its control: a stock window gets its own
// procedure back (or, when another was put over the library's since, the
// library's passes every message on to it until the window is gone).
void ReleaseControlWindow(HWND window);

// The control of a window of the library, or null.
TWinControl* ControlOfWindow(HWND window);

// Hands one message to its control; an exception that escapes goes to the
// library's handler of uncaught exceptions.
void DeliverMessage(TWinControl& control, TMessage& message) noexcept;

}  // namespace vcl
