// The open list of a drop-down list box belongs to the system's combo box,
// not to the library; the painter follows it with a subclass of its own.
#pragma once

#include <windows.h>

namespace vcl {

// Makes the list of `comboBox` drawn in the style in force, while one is
// (its entries on the field colour, the picked one in the selection colour).
// The subclass leaves with the list's window.
void FollowDropListWithStyle(HWND comboBox);

}  // namespace vcl
