/*
 * Copies a window's client area into a memory bitmap and reads it back as device-independent rows
 * of 24 or 32 bits, either bottom-up or top-down. SaveClientAreaAsBmp takes a 24-bit bottom-up
 * capture and writes a file header, an info header and the rows, in that order. An empty capture
 * ends the save with false before any file is opened.
 */
#include "tests/ui/screenshot.h"

#include <fstream>

#include "platform/vcl/gdi_handles.h"

namespace ui_testing {

ClientCapture CaptureClientArea(HWND window, int bitsPerPixel, bool topDown) {
    RECT client{};
    GetClientRect(window, &client);
    ClientCapture capture;
    // GetClientRect always reports left and top as zero, so right and bottom are the width and
    // height.
    capture.width = client.right;
    capture.height = client.bottom;
    // A minimized or zero-sized window gives an empty pixel vector, which SaveClientAreaAsBmp
    // reports as false.
    if (capture.width <= 0 || capture.height <= 0) {
        return capture;
    }
    const vcl::ClientDcScope windowDc(window);
    const vcl::UniqueMemoryDc memoryDc(CreateCompatibleDC(windowDc.Dc()));
    const vcl::UniqueBitmap bitmap(
        CreateCompatibleBitmap(windowDc.Dc(), capture.width, capture.height));
    {
        // The selection ends at the closing brace, so GetDIBits below reads a bitmap that is no
        // longer selected into a device context, as GetDIBits requires.
        const vcl::SelectionScope selection(memoryDc.get(), bitmap.get());
        BitBlt(memoryDc.get(), 0, 0, capture.width, capture.height, windowDc.Dc(), 0, 0, SRCCOPY);
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = capture.width;
    // A negative height asks GetDIBits for top-down rows.
    header.biHeight = topDown ? -capture.height : capture.height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitsPerPixel);
    header.biCompression = BI_RGB;
    // Each row is rounded up to a multiple of four bytes: width 101 at 24 bits gives 303 bytes,
    // and (303 + 3) & ~3 = 304.
    capture.stride = (capture.width * bitsPerPixel / 8 + 3) & ~3;
    capture.pixels.resize(static_cast<size_t>(capture.stride) *
                          static_cast<size_t>(capture.height));
    // With BI_RGB at 24 or 32 bits there is no colour table, so the bare header can stand in as
    // the BITMAPINFO.
    GetDIBits(memoryDc.get(), bitmap.get(), 0, static_cast<UINT>(capture.height),
              capture.pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    return capture;
}

bool SaveClientAreaAsBmp(HWND window, const std::string& path) {
    const ClientCapture capture = CaptureClientArea(window, 24, false);
    if (capture.pixels.empty()) {
        return false;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = capture.width;
    header.biHeight = capture.height;  // bottom-up rows, as the file stores them
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + capture.pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(capture.pixels.data()),
              static_cast<std::streamsize>(capture.pixels.size()));
    return static_cast<bool>(out);
}

}  // namespace ui_testing
