#include "platform/vcl/button.h"

#include "platform/vcl/style_hooks.h"

namespace vcl {

TButton::TButton(TWinControl* parent) : TWinControl(parent) {
    SetTabStop(true);
    SetBounds({0, 0, 75, 25});
    CreateHandle({L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0});
}

void TButton::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

// BN_CLICKED reaches the parent as WM_COMMAND and is reflected here.
bool TButton::CommandNotification(WORD code) {
    if (code == BN_CLICKED) {
        Click();
        return true;
    }
    return false;
}

// With no style the button draws itself.
bool TButton::Notification(NMHDR& header, LRESULT& result) {
    const TStyleHooks* style = InstalledStyleHooks();
    if (header.code != NM_CUSTOMDRAW || style == nullptr) {
        return false;
    }
    style->paintButton(*reinterpret_cast<NMCUSTOMDRAW*>(&header), Focused(), result);
    return true;
}

// BM_SETSTYLE: wParam the new button style, lParam TRUE to redraw.
void TButton::ShowAsDefault(bool isDefault) {
    SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_KEYDOWN:
            if (message.WParam == VK_RETURN) {
                Click();
                message.Result = 0;
                return;
            }
            break;
        case WM_CHAR:
            // The Enter that clicked the button leaves no character behind.
            if (message.WParam == u'\r') {
                message.Result = 0;
                return;
            }
            break;
        case WM_SETFOCUS:
            ShowAsDefault(true);
            break;
        case WM_KILLFOCUS:
            ShowAsDefault(false);
            break;
        default:
            break;
    }
    TWinControl::WndProc(message);
}

}  // namespace vcl
