// Input-method switching for controls that name one in their ImeName: the
// Win32 half that lists the installed layouts and activates the chosen one
// (input_method_choice.h decides which).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/vcl/input_method_choice.h"

namespace vcl {

// Remembers the keyboard layout active now as the one to return to. The first
// form calls it as it is made; later calls change nothing.
void CaptureStartKeyboardLayout();

// Run by a control that names an input method, on WM_SETFOCUS and WM_KILLFOCUS.
void SwitchInputMethodOnFocus(std::u16string_view imeName);
void SwitchInputMethodOnLeave(std::u16string_view imeName);

// The system's keyboard layouts as the switching sees them: the installed
// ones, the one active at start, and the call that activates one. The
// program keeps the system's; tests put their own in its place.
struct TKeyboardLayouts {
    std::function<std::vector<InstalledLayout>()> listInstalled;
    std::function<std::uintptr_t()> startLayout;
    std::function<void(std::uintptr_t layout)> activate;
};

// Replaces the system's layouts; an empty value (no functions) restores them.
void SetKeyboardLayouts(TKeyboardLayouts layouts);

}  // namespace vcl
