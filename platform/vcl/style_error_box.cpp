#include "platform/vcl/style_error_box.h"

#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include "platform/vcl/win_text.h"

namespace vcl {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog lives only in version 6 of the common controls, which the
// program's manifest asks for; a program without that manifest gets the
// plain message box instead of failing to load.
TaskDialogIndirectFunction FindTaskDialog() {
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (controls == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

}  // namespace

std::wstring StyleNotFoundText(std::u16string_view name) {
    return L"Style '" + ToWide(name) + L"' not found";
}

void ShowStyleNotFoundBox(std::u16string_view name) {
    const std::wstring text = StyleNotFoundText(name);
    HWND owner = GetActiveWindow();
    if (TaskDialogIndirectFunction taskDialog = FindTaskDialog()) {
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof(config);
        config.hwndParent = owner;
        config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
        config.pszMainIcon = TD_ERROR_ICON;
        config.pszContent = text.c_str();
        int pressed = 0;
        if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) {
            return;
        }
    }
    MessageBoxW(owner, text.c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace vcl
