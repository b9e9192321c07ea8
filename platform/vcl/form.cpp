#include "platform/vcl/form.h"

#include "platform/vcl/input_method.h"
#include "platform/vcl/style_painter.h"
#include "platform/vcl/tab_walk.h"

namespace vcl {
namespace {

// A single fixed border with the system menu and minimize, and no maximize.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;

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
    ApplyStyleToFrame(Handle());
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

void TForm::SetClientSize(int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    SetBounds({Left(), Top(), frame.right - frame.left, frame.bottom - frame.top});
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
