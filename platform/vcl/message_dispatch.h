// The way in for window messages: one window procedure for the library's own
// container class, one subclass procedure for the stock controls, and the
// boundary between them and the objects, which no exception crosses.
#pragma once

#include <windows.h>

namespace vcl {

class TWinControl;
struct TMessage;

// The registered class of forms, pages and group boxes.
const wchar_t* OwnWindowClassName();

LRESULT CALLBACK OwnClassWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StockClassSubclassProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR subclassId, DWORD_PTR control);

// Hands one message to its control; an exception that escapes goes to the
// library's handler of uncaught exceptions.
void DeliverMessage(TWinControl& control, TMessage& message) noexcept;

// Identifies the library's subclass among others a window might carry.
inline constexpr UINT_PTR kControlSubclassId = 0x56434C31;
// The window property by which a subclassed stock window names its control.
inline constexpr wchar_t kControlProperty[] = L"Vantelle.Control";

}  // namespace vcl
