/*
 * Feeds the pure choice functions with the system's keyboard layouts and applies their answers
 * through the activate function. The layout source lives in a function-local TKeyboardLayouts that
 * tests may replace. The start layout is whatever GetKeyboardLayout(0) returns at the first call
 * of StartLayout. Calling CaptureStartKeyboardLayout early therefore pins it before any focus
 * switch can change the active layout.
 */
#include "platform/vcl/input_method.h"

#include <windows.h>
// imm.h needs the types of windows.h.
#include <imm.h>

#include <optional>
#include <utility>

#include "platform/vcl/win_text.h"

namespace vcl {
namespace {

HKL& StartLayout() {
    static HKL layout = GetKeyboardLayout(0);
    return layout;
}

std::u16string InputMethodDescription(HKL layout) {
    // A null buffer asks only for the length; zero gives an empty description.
    const UINT length = ImmGetDescriptionW(layout, nullptr, 0);
    if (length == 0) {
        return {};
    }
    // One extra character leaves room for the terminator; resizing to the count actually copied
    // then drops it and any unused space.
    std::wstring description(length + 1, L'\0');
    const UINT copied = ImmGetDescriptionW(layout, description.data(), length + 1);
    description.resize(copied);
    return FromWide(description);
}

std::vector<InstalledLayout> ListSystemLayouts() {
    const int count = GetKeyboardLayoutList(0, nullptr);
    if (count <= 0) {
        return {};
    }
    std::vector<HKL> layouts(static_cast<size_t>(count));
    // The second call returns how many handles it filled, so the vector keeps only that many if
    // the list shrank between the calls.
    layouts.resize(static_cast<size_t>(GetKeyboardLayoutList(count, layouts.data())));
    std::vector<InstalledLayout> installed;
    installed.reserve(layouts.size());
    for (HKL layout : layouts) {
        const bool isInputMethod = ImmIsIME(layout) != FALSE;
        installed.push_back({reinterpret_cast<std::uintptr_t>(layout),
                             isInputMethod ? InputMethodDescription(layout) : std::u16string(),
                             isInputMethod});
    }
    return installed;
}

TKeyboardLayouts SystemLayouts() {
    return {
        ListSystemLayouts, [] { return reinterpret_cast<std::uintptr_t>(StartLayout()); },
        [](std::uintptr_t layout) { ActivateKeyboardLayout(reinterpret_cast<HKL>(layout), 0); }};
}

TKeyboardLayouts& Layouts() {
    static TKeyboardLayouts layouts = SystemLayouts();
    return layouts;
}

void Activate(std::optional<std::uintptr_t> layout) {
    if (layout) {
        Layouts().activate(*layout);
    }
}

}  // namespace

void CaptureStartKeyboardLayout() {
    StartLayout();
}

void SwitchInputMethodOnFocus(std::u16string_view imeName) {
    Activate(LayoutForFocus(Layouts().listInstalled(), Layouts().startLayout(), imeName));
}

void SwitchInputMethodOnLeave(std::u16string_view imeName) {
    Activate(LayoutForLeave(Layouts().listInstalled(), Layouts().startLayout(), imeName));
}

void SetKeyboardLayouts(TKeyboardLayouts layouts) {
    const bool empty = !layouts.listInstalled && !layouts.startLayout && !layouts.activate;
    // Only a value with all three functions empty restores the system's; a partly filled value is
    // stored as given.
    Layouts() = empty ? SystemLayouts() : std::move(layouts);
}

}  // namespace vcl
