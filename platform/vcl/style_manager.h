// The style manager: the visual styles known to the program, and the one in
// force. Styles travel as zlib-packed resources of a registered kind; on its
// first search the manager registers every one the program carries, under
// the name stored inside it. While the system runs a high-contrast theme the
// selected style is set aside: the native look is in force, in the system's
// colours, and the style comes back when the theme ends.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/style_format.h"

namespace vcl {

class TStyleManager {
  public:
    // The resource type under which the program carries its styles; the
    // platform's module start-up registers it before any search.
    static void RegisterStyleResourceKind(std::wstring resourceType);

    // Puts the named style in force (names compared without regard to case),
    // first among the style selected, then among the registered ones. When
    // there is none of that name: with showErrorDialog, a box "Style 'NAME'
    // not found" with a single Close button; false, and the look stays.
    // Chosen while high contrast is on, it is selected and waits for the end
    // of the theme.
    static bool TrySetStyle(std::u16string_view name, bool showErrorDialog = true);

    // Registers every style that `module` carries under the registered kinds;
    // a resource that is not a complete style is passed over. Gives the names
    // registered.
    static std::vector<std::u16string> RegisterStylesFromModule(HMODULE module);

    // Registers a style from its text form; false when it is not one. A
    // style of a name already known replaces it.
    static bool RegisterStyleText(std::string_view text);

    // The names of the registered styles, in the order of registration.
    static std::vector<std::u16string> StyleNames();

    // The style in force, or null for the system's own look (also while high
    // contrast sets the selected style aside).
    static const TStyleDescription* ActiveStyle();

    // The style chosen last, in force or set aside by high contrast; null
    // for the system's own look.
    static const TStyleDescription* SelectedStyle();

    // Back to the system's own look.
    static void UseSystemLook();

    // Asks again whether high contrast is on (high_contrast.h); when that
    // has changed, puts the selected style in force or sets it aside and has
    // every window of the thread drawn again. A form calls it when the
    // system's settings or colours change.
    static void FollowHighContrast();
};

// Names of styles are ASCII; letters compare without regard to case.
bool SameStyleName(std::u16string_view a, std::u16string_view b);

}  // namespace vcl
