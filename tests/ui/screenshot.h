// What a window shows, read back from the screen: as pixels, and saved as a
// 24-bit BMP file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ui_testing {

// The client area as it is on the screen now, in rows of `stride` bytes:
// 24 or 32 bits a pixel (blue, green, red[, unused]), the rows bottom-up
// (as a BMP file stores them) or top-down.
struct ClientCapture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> pixels;
};
ClientCapture CaptureClientArea(HWND window, int bitsPerPixel, bool topDown);

// False when the window has no client area or the file could not be written.
bool SaveClientAreaAsBmp(HWND window, const std::string& path);

}  // namespace ui_testing
