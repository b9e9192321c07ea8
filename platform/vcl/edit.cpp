#include "platform/vcl/edit.h"

namespace vcl {

TEdit::TEdit(TWinControl* parent) : TWinControl(parent) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds({0, 0, 121, 21});
    CreateHandle({L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE});
    // EM_SETLIMITTEXT 0: the largest text the control can hold, no smaller cap.
    SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
}

// EM_SETSEL: wParam the start, lParam the end; 0 and -1 select everything.
void TEdit::SelectAll() {
    SendMessageW(Handle(), EM_SETSEL, 0, -1);
}

}  // namespace vcl
