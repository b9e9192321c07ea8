// Input-method switching for controls that name one in their ImeName: the
// Win32 half that lists the installed layouts and activates the chosen one.
#pragma once

#include <string_view>

namespace vcl {

// Remembers the keyboard layout active now as the one to return to. The first
// form calls it as it is made; later calls change nothing.
void CaptureStartKeyboardLayout();

void SwitchInputMethodOnFocus(std::u16string_view imeName);
void SwitchInputMethodOnLeave(std::u16string_view imeName);

}  // namespace vcl
