/*
 * Decides, from a plain list of installed layouts, which layout to activate when a control gains
 * or loses the focus. Both answers share SwitchingApplies, so they switch or stay still together.
 * On focus the answer is the named input method or the start layout; on leave it is always the
 * start layout.
 */
#include "platform/vcl/input_method_choice.h"

#include <algorithm>

namespace vcl {
namespace {

const InstalledLayout* FindNamedInputMethod(std::span<const InstalledLayout> installed,
                                            std::u16string_view imeName) {
    const auto found = std::find_if(installed.begin(), installed.end(), [&](const auto& layout) {
        return layout.isInputMethod && layout.description == imeName;
    });
    return found != installed.end() ? &*found : nullptr;
}

// With only plain keyboard layouts installed, anyInputMethod is false and nothing switches.
// Nothing switches either when the input method whose description equals imeName has the same
// handle as startLayout, because the start layout already is that input method.
bool SwitchingApplies(std::span<const InstalledLayout> installed, std::uintptr_t startLayout,
                      std::u16string_view imeName) {
    const bool anyInputMethod =
        std::any_of(installed.begin(), installed.end(),
                    [](const auto& layout) { return layout.isInputMethod; });
    const InstalledLayout* named = FindNamedInputMethod(installed, imeName);
    const bool startIsNamed = named != nullptr && named->layout == startLayout;
    return anyInputMethod && !startIsNamed;
}

}  // namespace

std::optional<std::uintptr_t> LayoutForFocus(std::span<const InstalledLayout> installed,
                                             std::uintptr_t startLayout,
                                             std::u16string_view imeName) {
    if (!SwitchingApplies(installed, startLayout, imeName)) {
        return std::nullopt;
    }
    if (const InstalledLayout* named = FindNamedInputMethod(installed, imeName)) {
        return named->layout;
    }
    // A name that matches no installed input method falls back to the start layout, so focus on
    // such a control returns the keyboard to where it began.
    return startLayout;
}

std::optional<std::uintptr_t> LayoutForLeave(std::span<const InstalledLayout> installed,
                                             std::uintptr_t startLayout,
                                             std::u16string_view imeName) {
    if (!SwitchingApplies(installed, startLayout, imeName)) {
        return std::nullopt;
    }
    return startLayout;
}

}  // namespace vcl
