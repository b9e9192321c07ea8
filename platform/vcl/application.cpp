#include "platform/vcl/application.h"

#include <objbase.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include "platform/vcl/exception_boundary.h"
#include "platform/vcl/message_loop.h"
#include "platform/vcl/style_manager.h"
#include "platform/vcl/win_text.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {

// The resource type under which executables carry their visual styles.
constexpr wchar_t kStyleResourceType[] = L"VCLSTYLE";
// The icon group the executable carries for itself and its main window.
constexpr wchar_t kMainIconName[] = L"MAINICON";

// The program's icon on the window's title bar and taskbar button, at the
// system's sizes for both. Shared icons belong to the system's cache.
void GiveProgramIcon(HWND window) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (FindResourceW(module, kMainIconName, RT_GROUP_ICON) == nullptr) {
        return;
    }
    const auto load = [&](int widthMetric, int heightMetric) {
        return static_cast<HICON>(LoadImageW(module, kMainIconName, IMAGE_ICON,
                                             GetSystemMetrics(widthMetric),
                                             GetSystemMetrics(heightMetric), LR_SHARED));
    };
    if (HICON big = load(SM_CXICON, SM_CYICON)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    }
    if (HICON small = load(SM_CXSMICON, SM_CYSMICON)) {
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    }
}

}  // namespace

void InitializePlatformModules() {
    TStyleManager::RegisterStyleResourceKind(kStyleResourceType);
}

TApplication::TApplication() {
    Application = this;
}

TApplication::~TApplication() {
    ReleaseForms();
    if (Application == this) {
        SetUncaughtExceptionHandler({});
        Application = nullptr;
    }
    if (comInitialized_) {
        CoUninitialize();
    }
}

void TApplication::Initialize() {
    if (!comInitialized_) {
        // S_FALSE (already initialised on this thread) must be balanced too.
        comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    SetUncaughtExceptionHandler([this](std::exception_ptr error) { ShowException(error); });
}

void TApplication::FormCreated(TForm& form, std::function<void()> forget) {
    forgetters_.push_back(std::move(forget));
    GiveProgramIcon(form.Handle());
    if (mainForm_ != nullptr) {
        return;
    }
    mainForm_ = &form;
    if (mainFormOnTaskBar_) {
        // An unowned window with WS_EX_APPWINDOW always has its own button.
        HWND window = form.Handle();
        SetWindowLongPtrW(window, GWL_EXSTYLE,
                          GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    }
}

int TApplication::Run() {
    int exitCode = 0;
    if (mainForm_ != nullptr && mainForm_->Handle() != nullptr) {
        mainForm_->Show();
        exitCode = RunMessageLoop();
    }
    ReleaseForms();
    if (comInitialized_) {
        CoUninitialize();
        comInitialized_ = false;
    }
    return exitCode;
}

void TApplication::ReleaseForms() {
    for (const auto& forget : forgetters_) {
        forget();
    }
    forgetters_.clear();
    mainForm_ = nullptr;
    forms_.clear();
}

void TApplication::ShowException(std::exception_ptr error) {
    const std::wstring text = DescribeException(std::move(error));
    const std::wstring caption = ToWide(title_);
    HWND owner = mainForm_ != nullptr ? mainForm_->Handle() : nullptr;
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace vcl
