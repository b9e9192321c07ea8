// Owners for the GDI objects the library makes (each deletes its object
// once) and scopes for what GDI hands out for a while: the device context of
// one WM_PAINT, of a window's whole frame or of its client area, and an
// object selected into a device context.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace vcl {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};

using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;
using UniquePen = std::unique_ptr<std::remove_pointer_t<HPEN>, GdiObjectDeleter>;
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

struct MemoryDcDeleter {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};

// A memory device context from CreateCompatibleDC, deleted with DeleteDC.
using UniqueMemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

// One WM_PAINT: BeginPaint on construction, EndPaint on destruction, so the
// window's update region is validated however the painting ends.
class PaintScope {
  public:
    explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~PaintScope() { EndPaint(window_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC Dc() const { return dc_; }
    // The part of the client area that needs painting.
    const RECT& Area() const { return paint_.rcPaint; }

  private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A device context got from the system for a while and released with
// ReleaseDC: of the whole window, frame included (GetWindowDC), or of its
// client area (GetDC; the screen's for a null window). Dc() is null when the
// system gave none.
class WindowDcScope {
  public:
    explicit WindowDcScope(HWND window) : window_(window), dc_(GetWindowDC(window)) {}
    ~WindowDcScope() {
        if (dc_ != nullptr) {
            ReleaseDC(window_, dc_);
        }
    }
    WindowDcScope(const WindowDcScope&) = delete;
    WindowDcScope& operator=(const WindowDcScope&) = delete;

    HDC Dc() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

class ClientDcScope {
  public:
    explicit ClientDcScope(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~ClientDcScope() {
        if (dc_ != nullptr) {
            ReleaseDC(window_, dc_);
        }
    }
    ClientDcScope(const ClientDcScope&) = delete;
    ClientDcScope& operator=(const ClientDcScope&) = delete;

    HDC Dc() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context for one scope; the object that
// was selected before comes back at its end.
class SelectionScope {
  public:
    SelectionScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~SelectionScope() {
        if (previous_ != nullptr) {
            SelectObject(dc_, previous_);
        }
    }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace vcl
