/*
 * Keeps the known styles, the selected style and the last high-contrast answer in one
 * function-local static registry. Styles arrive as text or as module resources of the registered
 * kinds; each resource is found, locked, unpacked with InflateZlib and parsed. A valid style
 * replaces any registered style whose name matches without regard to case. TrySetStyle searches
 * the program's own module once, copies the matching style into the selection and calls
 * PutLookInForce. PutLookInForce installs the painter's hooks only when a style is selected and
 * high contrast is off, then has every window drawn again.
 */
#include "platform/vcl/style_manager.h"

#include <algorithm>
#include <optional>

#include "platform/vcl/high_contrast.h"
#include "platform/vcl/style_error_box.h"
#include "platform/vcl/style_inflate.h"
#include "platform/vcl/style_painter.h"

namespace vcl {
namespace {

// selected holds a copy rather than a pointer into styles, so adding or replacing registered
// styles leaves the selection's contents unchanged.
struct StyleRegistry {
    std::vector<std::wstring> resourceTypes;
    std::vector<TStyleDescription> styles;
    std::optional<TStyleDescription> selected;
    // What HighContrastOn() answered last.
    bool highContrast = false;
    // This flag is set before the search runs, so the program's module is scanned at most once,
    // even when the search finds no styles.
    bool modulesSearched = false;
};

StyleRegistry& Registry() {
    static StyleRegistry registry;
    return registry;
}

// Only ASCII A to Z are folded, and every other character compares exactly; for example, "Dark"
// and "dARK" match.
char16_t FoldCase(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

void Register(TStyleDescription style) {
    auto& styles = Registry().styles;
    const auto known = std::find_if(styles.begin(), styles.end(), [&](const auto& existing) {
        return SameStyleName(existing.name, style.name);
    });
    // A duplicate name takes the old entry's place, so StyleNames keeps the order in which each
    // name first appeared.
    if (known != styles.end()) {
        *known = std::move(style);
    } else {
        styles.push_back(std::move(style));
    }
}

struct ResourceEnumeration {
    HMODULE module;
    std::vector<std::u16string>* names;
};

// One resource of a style kind: its bytes, unpacked, read as a style.
std::optional<TStyleDescription> ReadStyleResource(HMODULE module, const wchar_t* type,
                                                   const wchar_t* name) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) {
        return std::nullopt;
    }
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    // A resource that cannot be loaded or locked, or has no bytes, is passed over, just like one
    // that fails to unpack or parse.
    if (bytes == nullptr || size == 0) {
        return std::nullopt;
    }
    const auto text = InflateZlib(std::string_view(static_cast<const char*>(bytes), size));
    if (!text) {
        return std::nullopt;
    }
    return ParseStyle(*text);
}

// The callback always returns TRUE, so one unreadable resource does not end the enumeration of the
// rest.
BOOL CALLBACK RegisterOneResource(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR context) {
    auto* enumeration = reinterpret_cast<ResourceEnumeration*>(context);
    if (auto style = ReadStyleResource(module, type, name)) {
        // The name reported is the one stored inside the style, not the resource's own name.
        enumeration->names->push_back(style->name);
        Register(std::move(*style));
    }
    return TRUE;
}

void SearchProgramModules() {
    StyleRegistry& registry = Registry();
    if (registry.modulesSearched) {
        return;
    }
    registry.modulesSearched = true;
    TStyleManager::RegisterStylesFromModule(GetModuleHandleW(nullptr));
}

// The look that the selection and high contrast call for: the selected
// style's painter, or the native look, in the system's colours while high
// contrast is on; every window of the thread is drawn again in it.
void PutLookInForce() {
    const StyleRegistry& registry = Registry();
    SetSystemColoursInForce(registry.highContrast);
    // High contrast overrides the selection: the hooks are removed even with a style selected, so
    // controls draw natively in the system's colours.
    InstallStyleHooks(registry.selected && !registry.highContrast ? &StylePainterHooks() : nullptr);
    StyleChanged();
}

}  // namespace

bool SameStyleName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

void TStyleManager::RegisterStyleResourceKind(std::wstring resourceType) {
    auto& types = Registry().resourceTypes;
    // A kind that is already registered is ignored, so each module is enumerated once per kind.
    if (std::find(types.begin(), types.end(), resourceType) == types.end()) {
        types.push_back(std::move(resourceType));
    }
}

std::vector<std::u16string> TStyleManager::RegisterStylesFromModule(HMODULE module) {
    std::vector<std::u16string> names;
    ResourceEnumeration enumeration{module, &names};
    for (const std::wstring& type : Registry().resourceTypes) {
        EnumResourceNamesW(module, type.c_str(), RegisterOneResource,
                           reinterpret_cast<LONG_PTR>(&enumeration));
    }
    return names;
}

bool TStyleManager::RegisterStyleText(std::string_view text) {
    auto style = ParseStyle(text);
    if (!style) {
        return false;
    }
    Register(std::move(*style));
    return true;
}

std::vector<std::u16string> TStyleManager::StyleNames() {
    std::vector<std::u16string> names;
    for (const TStyleDescription& style : Registry().styles) {
        names.push_back(style.name);
    }
    return names;
}

const TStyleDescription* TStyleManager::ActiveStyle() {
    return Registry().highContrast ? nullptr : SelectedStyle();
}

const TStyleDescription* TStyleManager::SelectedStyle() {
    const auto& selected = Registry().selected;
    return selected ? &*selected : nullptr;
}

void TStyleManager::UseSystemLook() {
    StyleRegistry& registry = Registry();
    registry.selected.reset();
    registry.highContrast = HighContrastOn();
    PutLookInForce();
}

void TStyleManager::FollowHighContrast() {
    StyleRegistry& registry = Registry();
    const bool on = HighContrastOn();
    if (on != registry.highContrast) {
        registry.highContrast = on;
        PutLookInForce();
    }
}

bool TStyleManager::TrySetStyle(std::u16string_view name, bool showErrorDialog) {
    StyleRegistry& registry = Registry();
    // Asking again for the selected style returns at once, without a search or a redraw, even
    // while high contrast sets it aside.
    if (registry.selected && SameStyleName(registry.selected->name, name)) {
        return true;
    }
    SearchProgramModules();
    const auto found = std::find_if(
        registry.styles.begin(), registry.styles.end(),
        [&](const TStyleDescription& style) { return SameStyleName(style.name, name); });
    if (found == registry.styles.end()) {
        if (showErrorDialog) {
            ShowStyleNotFoundBox(name);
        }
        return false;
    }
    registry.selected = *found;
    // High contrast is read again here, so a style chosen while the theme is on stays selected but
    // is not put in force.
    registry.highContrast = HighContrastOn();
    PutLookInForce();
    return true;
}

}  // namespace vcl
