#include "platform/vcl/style_painter.h"

#include <array>

#include "platform/vcl/font.h"
#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_manager.h"

namespace vcl {
namespace {

// The attributes of the desktop window manager for the frame's colours
// (Windows 11); older systems refuse them and keep their own frame.
constexpr DWORD kDwmBorderColor = 34;
constexpr DWORD kDwmCaptionColor = 35;
constexpr DWORD kDwmTextColor = 36;
// Makes the system take its own colour again.
constexpr COLORREF kDwmDefaultColor = 0xFFFFFFFFu;

using DwmSetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

std::array<UniqueBrush, kStyleColorCount>& Brushes() {
    static std::array<UniqueBrush, kStyleColorCount> brushes;
    return brushes;
}

// dwmapi is loaded only when a frame is coloured, and not at all where the
// system has none.
DwmSetWindowAttributeFunction FindDwmSetWindowAttribute() {
    static const DwmSetWindowAttributeFunction function = [] {
        HMODULE dwm = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (dwm == nullptr) {
            return DwmSetWindowAttributeFunction{};
        }
        return reinterpret_cast<DwmSetWindowAttributeFunction>(
            reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    }();
    return function;
}

BOOL CALLBACK RestyleWindow(HWND window, LPARAM) {
    ApplyStyleToFrame(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

}  // namespace

bool StyleActive() {
    return TStyleManager::ActiveStyle() != nullptr;
}

COLORREF StyleColor(TStyleColor which) {
    const TStyleDescription* style = TStyleManager::ActiveStyle();
    return style != nullptr ? style->Color(which) : 0;
}

HBRUSH StyleBrush(TStyleColor which) {
    UniqueBrush& brush = Brushes()[static_cast<size_t>(which)];
    if (!brush) {
        brush.reset(CreateSolidBrush(StyleColor(which)));
    }
    return brush.get();
}

void StyleChanged() {
    for (UniqueBrush& brush : Brushes()) {
        brush.reset();
    }
    EnumThreadWindows(GetCurrentThreadId(), RestyleWindow, 0);
}

HBRUSH StyledBackgroundBrush(TColor color) {
    if (!StyleActive()) {
        return nullptr;
    }
    if (color == clBtnFace) {
        return StyleBrush(TStyleColor::Surface);
    }
    if (color == clWindow) {
        return StyleBrush(TStyleColor::Field);
    }
    return nullptr;
}

HBRUSH StyledControlColor(HDC dc, TColor color) {
    if (!StyleActive()) {
        return nullptr;
    }
    const bool field = color == clWindow;
    const TStyleColor background = field ? TStyleColor::Field : TStyleColor::Surface;
    SetTextColor(dc, StyleColor(field ? TStyleColor::FieldText : TStyleColor::Text));
    SetBkColor(dc, StyleColor(background));
    return StyleBrush(background);
}

void ApplyStyleToFrame(HWND window) {
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) {
        return;
    }
    DwmSetWindowAttributeFunction setAttribute = FindDwmSetWindowAttribute();
    if (setAttribute == nullptr) {
        return;
    }
    const bool styled = StyleActive();
    const COLORREF caption = styled ? StyleColor(TStyleColor::Caption) : kDwmDefaultColor;
    const COLORREF text = styled ? StyleColor(TStyleColor::CaptionText) : kDwmDefaultColor;
    setAttribute(window, kDwmCaptionColor, &caption, sizeof(caption));
    setAttribute(window, kDwmBorderColor, &caption, sizeof(caption));
    setAttribute(window, kDwmTextColor, &text, sizeof(text));
}

// The client edge is two pixels wide: its outer ring takes the border
// colour, its inner ring the field's, so the field looks framed by one line.
void PaintStyledClientEdge(HWND window) {
    if (!StyleActive()) {
        return;
    }
    HDC dc = GetWindowDC(window);
    if (dc == nullptr) {
        return;
    }
    RECT bounds{};
    GetWindowRect(window, &bounds);
    RECT outer{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    const bool focused = GetFocus() == window;
    FrameRect(dc, &outer,
              StyleBrush(focused ? TStyleColor::FieldBorderFocused : TStyleColor::FieldBorder));
    RECT inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    FrameRect(dc, &inner, StyleBrush(TStyleColor::Field));
    ReleaseDC(window, dc);
}

void PaintStyledBeveledEdge(HWND window, int bevelWidth) {
    HDC dc = GetWindowDC(window);
    if (dc == nullptr) {
        return;
    }
    RECT bounds{};
    GetWindowRect(window, &bounds);
    RECT ring{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    for (int i = 0; i < bevelWidth; ++i) {
        FrameRect(dc, &ring, StyleBrush(TStyleColor::Surface));
        InflateRect(&ring, -1, -1);
    }
    const bool focused = GetFocus() == window;
    FrameRect(dc, &ring,
              StyleBrush(focused ? TStyleColor::FieldBorderFocused : TStyleColor::FieldBorder));
    InflateRect(&ring, -1, -1);
    FrameRect(dc, &ring, StyleBrush(TStyleColor::Field));
    ReleaseDC(window, dc);
}

}  // namespace vcl
