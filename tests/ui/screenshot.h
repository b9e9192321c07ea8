// Saves what a window shows as a 24-bit BMP file.
#pragma once

#include <windows.h>

#include <string>

namespace ui_testing {

// The client area as it is on the screen now; false when the file could not be written.
bool SaveClientAreaAsBmp(HWND window, const std::string& path);

}  // namespace ui_testing
