// Which keyboard layout to activate when a control that names an input method
// takes or loses the focus. Pure logic over a list of installed layouts, so
// that it can be tried on any list; input_method_win.cpp applies its answers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vcl {

struct InstalledLayout {
    // The system's handle of the layout (an HKL), as a number.
    std::uintptr_t layout;
    // The display name the system lists an input method under; empty for a
    // plain keyboard layout.
    std::u16string description;
    bool isInputMethod;
};

// Nothing when focus changes switch nothing: when no input method is
// installed, or when the layout active at start already is the named one.
// Otherwise the named input method if installed, else the start layout.
std::optional<std::uintptr_t> LayoutForFocus(std::span<const InstalledLayout> installed,
                                             std::uintptr_t startLayout,
                                             std::u16string_view imeName);

// Nothing under the same conditions; otherwise the layout active at start.
std::optional<std::uintptr_t> LayoutForLeave(std::span<const InstalledLayout> installed,
                                             std::uintptr_t startLayout,
                                             std::u16string_view imeName);

}  // namespace vcl
