#include "platform/vcl/form.h"

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/input_method.h"
#include "platform/vcl/style_hooks.h"
#include "platform/vcl/style_manager.h"
#include "platform/vcl/tab_walk.h"

namespace vcl {
namespace {

// A single fixed border with the system menu and minimize, and no maximize.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// Looked up at run time: both are missing from systems before Windows 10.
FARPROC User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
}

// The window's DPI, or, where the system cannot tell it, the screen's.
int WindowDpi(HWND window) {
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(User32Function("GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    const ClientDcScope screen(nullptr);
    const int dpi = screen.Dc() != nullptr ? GetDeviceCaps(screen.Dc(), LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : 96;
}

void AdjustFrameForDpi(RECT& frame, int dpi) {
    static const auto adjustForDpi = reinterpret_cast<AdjustWindowRectExForDpiFunction>(
        reinterpret_cast<void*>(User32Function("AdjustWindowRectExForDpi")));
    if (adjustForDpi == nullptr ||
        !adjustForDpi(&frame, kFormStyle, FALSE, kFormExStyle, static_cast<UINT>(dpi))) {
        AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    }
}

BOOL CALLBACK ForwardSysColorChange(HWND child, LPARAM) {
    SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

TForm*& MainFormSlot() {
    static TForm* mainForm = nullptr;
    return mainForm;
}

}  // namespace

TForm::TForm() : TWinControl(nullptr) {
    CaptureStartKeyboardLayout();
    SetVisible(false);
    SetBounds({0, 0, 320, 240});
    CreateHandle({nullptr, kFormStyle, kFormExStyle});
    // High contrast may have come or gone since the look was last chosen.
    TStyleManager::FollowHighContrast();
    if (const TStyleHooks* style = InstalledStyleHooks()) {
        style->colourFrame(Handle());
    }
    SetDpi(WindowDpi(Handle()));
    if (MainFormSlot() == nullptr) {
        MainFormSlot() = this;
    }
}

TForm::~TForm() {
    if (MainFormSlot() == this) {
        MainFormSlot() = nullptr;
    }
}

TForm* TForm::MainForm() {
    return MainFormSlot();
}

int TForm::ClientWidth() const {
    return ClientSize().cx;
}

int TForm::ClientHeight() const {
    return ClientSize().cy;
}

// The client size is given for 96 DPI, like the controls' bounds.
void TForm::SetClientSize(int width, int height) {
    designClient_ = {width, height};
    FitFrameToClient(Left(), Top());
}

// The frame is reckoned for the DPI, then put right by what the window
// really has as its client area: a system may keep its frame at another DPI.
void TForm::FitFrameToClient(int left, int top) {
    const SIZE wanted{Scale(designClient_.cx), Scale(designClient_.cy)};
    RECT frame{0, 0, wanted.cx, wanted.cy};
    AdjustFrameForDpi(frame, Dpi());
    SetBounds({left, top, frame.right - frame.left, frame.bottom - frame.top});
    const SIZE actual = ClientSize();
    if (Handle() != nullptr && (actual.cx != wanted.cx || actual.cy != wanted.cy)) {
        SetBounds({left, top, Width() + wanted.cx - actual.cx, Height() + wanted.cy - actual.cy});
    }
}

// WM_DPICHANGED: wParam the new DPI (LOWORD for x), lParam the place the
// system suggests. The form keeps the suggested corner, and sizes its frame
// for the client area of its design at the new DPI.
void TForm::DpiChanged(int dpi, const RECT& suggested) {
    SetDpi(dpi);
    if (designClient_.cx > 0 && designClient_.cy > 0) {
        FitFrameToClient(suggested.left, suggested.top);
    } else {
        SetBounds({suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top});
    }
    Realign();
}

void TForm::Show() {
    if (!shownBefore_) {
        shownBefore_ = true;
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        SetBounds({(screenWidth - Width()) / 2, (screenHeight - Height()) / 2, Width(), Height()});
    }
    SetVisible(true);
    SetForegroundWindow(Handle());
}

void TForm::Close() {
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

TWinControl* TForm::ActiveControl() const {
    HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(Handle(), focus)) {
        focus = lastFocus_;
    }
    for (HWND window = focus; window != nullptr && window != Handle(); window = GetParent(window)) {
        if (TWinControl* control = FromHandle(window)) {
            return control;
        }
    }
    return nullptr;
}

void TForm::FocusControl(TWinControl& control, bool byTab) {
    control.SetFocus();
    if (byTab) {
        control.TabbedInto();
    }
}

void TForm::SelectNext(bool forward) {
    if (TWinControl* next = NextInTabCycle(*this, ActiveControl(), forward)) {
        FocusControl(*next, true);
    }
}

// Back to the control that had the focus, or to the first of the Tab walk.
void TForm::RestoreFocus() {
    TWinControl* target = nullptr;
    if (lastFocus_ != nullptr && IsWindow(lastFocus_) && IsChild(Handle(), lastFocus_) &&
        IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_)) {
        target = ActiveControl();
    }
    if (target == nullptr) {
        target = NextInTabCycle(*this, nullptr, true);
    }
    if (target != nullptr) {
        FocusControl(*target, false);
    }
}

void TForm::OnSettingChange() {
    TStyleManager::FollowHighContrast();
}

// The system sends WM_SYSCOLORCHANGE to top-level windows only; the common
// controls keep colours of their own until they hear of it.
void TForm::OnSysColorChange() {
    TStyleManager::FollowHighContrast();
    EnumChildWindows(Handle(), ForwardSysColorChange, 0);
}

void TForm::DoCreate() {
    if (OnCreate) {
        OnCreate(this);
    }
}

void TForm::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_ERASEBKGND:
            EraseBackground(reinterpret_cast<HDC>(message.WParam));
            message.Result = 1;
            return;
        case WM_DPICHANGED:
            DpiChanged(LOWORD(message.WParam), *reinterpret_cast<const RECT*>(message.LParam));
            message.Result = 0;
            return;
        case WM_SIZE:
            // A minimized form keeps its controls where they were.
            if (message.WParam != SIZE_MINIMIZED) {
                Realign();
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(message.WParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(Handle(), focus)) {
                    lastFocus_ = focus;
                }
            } else if (HIWORD(message.WParam) == 0) {
                RestoreFocus();
                message.Result = 0;
                return;
            }
            break;
        case WM_SETFOCUS:
            RestoreFocus();
            message.Result = 0;
            return;
        case WM_SETTINGCHANGE:
            OnSettingChange();
            break;
        case WM_SYSCOLORCHANGE:
            OnSysColorChange();
            break;
        case WM_DESTROY:
            if (MainForm() == this) {
                PostQuitMessage(0);
            }
            break;
        default:
            break;
    }
    TWinControl::WndProc(message);
}

}  // namespace vcl
