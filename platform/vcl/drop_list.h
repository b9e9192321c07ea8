// The open list of a drop-down list box belongs to the system's combo box,
// not to the library; the library follows it with a subclass of its own so
// that a style can draw it.
#pragma once

#include <windows.h>

namespace vcl {

// While a style is in force the list of `comboBox` is drawn by the style's
// hook (its entries on the field colour, the picked one in the selection
// colour); otherwise it draws itself. The subclass leaves with the list's window.
void FollowDropList(HWND comboBox);

}  // namespace vcl
