// The text form of a visual style: a name and the colours and metrics with
// which the painter draws the window and its controls. One setting a line,
// `key = value`; `#` starts a comment line; colours are #RRGGBB.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// Every colour a style must give; the painter takes nothing from the system
// while a style is in force.
enum class TStyleColor : std::size_t {
    Surface,             // the window, its pages and containers
    Text,                // labels and other text on the surface
    Field,               // edit fields, the results area, lists
    FieldText,           // text typed into them
    FieldBorder,         // their frame
    FieldBorderFocused,  // their frame while they have the focus
    Button,              // push button face, normal
    ButtonHot,           // under the mouse
    ButtonPressed,       // held down
    ButtonDisabled,      // not enabled
    ButtonText,
    ButtonTextDisabled,
    ButtonBorder,
    Focus,        // the frame of the focused (default) button
    Tab,          // page tabs, drawn as buttons
    TabSelected,  // the tab of the page shown
    TabText,
    TabTextSelected,
    TabBorder,
    Selection,  // the picked entry of an open list
    SelectionText,
    GroupBorder,  // the frame of a group box
    Status,       // the status bar
    StatusText,
    StatusBorder,  // the line between the status bar and the window
    Caption,       // the title bar, where the system lets the program colour it
    CaptionText,
    Count
};

inline constexpr std::size_t kStyleColorCount = static_cast<std::size_t>(TStyleColor::Count);

struct TStyleDescription {
    std::u16string name;
    // 0x00BBGGRR, as GDI takes them.
    std::array<std::uint32_t, kStyleColorCount> colors{};
    // The radius of rounded corners of buttons and tabs, in pixels at 96 DPI.
    int cornerRadius = 0;

    std::uint32_t Color(TStyleColor which) const { return colors[static_cast<std::size_t>(which)]; }
};

// The key by which a colour is written in the text form.
std::string_view StyleColorKey(TStyleColor which);

// Reads a style from its UTF-8 text form. Nothing when the text is not a
// complete style: a line without `=`, an unknown key, a bad colour or
// number, a key given twice, no name, or a colour missing.
std::optional<TStyleDescription> ParseStyle(std::string_view text);

}  // namespace vcl
