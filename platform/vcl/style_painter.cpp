#include "platform/vcl/style_painter.h"

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_manager.h"
#include "platform/vcl/style_palette.h"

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

// The style's colours, or the system's own with no style in force.
void ColourFrame(HWND window) {
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) {
        return;
    }
    DwmSetWindowAttributeFunction setAttribute = FindDwmSetWindowAttribute();
    if (setAttribute == nullptr) {
        return;
    }
    const bool styled = TStyleManager::ActiveStyle() != nullptr;
    const COLORREF caption = styled ? StyleColor(TStyleColor::Caption) : kDwmDefaultColor;
    const COLORREF text = styled ? StyleColor(TStyleColor::CaptionText) : kDwmDefaultColor;
    setAttribute(window, kDwmCaptionColor, &caption, sizeof(caption));
    setAttribute(window, kDwmBorderColor, &caption, sizeof(caption));
    setAttribute(window, kDwmTextColor, &text, sizeof(text));
}

BOOL CALLBACK RestyleWindow(HWND window, LPARAM) {
    ColourFrame(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return TRUE;
}

HBRUSH BackgroundBrush(TColor color) {
    if (color == clBtnFace) {
        return StyleBrush(TStyleColor::Surface);
    }
    if (color == clWindow) {
        return StyleBrush(TStyleColor::Field);
    }
    return nullptr;
}

HBRUSH ControlColor(HDC dc, TColor color) {
    const bool field = color == clWindow;
    const TStyleColor background = field ? TStyleColor::Field : TStyleColor::Surface;
    SetTextColor(dc, StyleColor(field ? TStyleColor::FieldText : TStyleColor::Text));
    SetBkColor(dc, StyleColor(background));
    return StyleBrush(background);
}

// The window's whole rectangle, in the coordinates of its window DC.
RECT WholeWindow(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    return {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
}

TStyleColor FieldBorder(bool focused) {
    return focused ? TStyleColor::FieldBorderFocused : TStyleColor::FieldBorder;
}

// The client edge is two pixels wide: its outer ring takes the border
// colour, its inner ring the field's, so the field looks framed by one line.
void PaintClientEdge(HWND window, bool focused) {
    const WindowDcScope dc(window);
    if (dc.Dc() == nullptr) {
        return;
    }
    RECT outer = WholeWindow(window);
    FrameRect(dc.Dc(), &outer, StyleBrush(FieldBorder(focused)));
    RECT inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    FrameRect(dc.Dc(), &inner, StyleBrush(TStyleColor::Field));
}

void PaintBeveledEdge(HWND window, int bevelWidth, bool focused) {
    const WindowDcScope dc(window);
    if (dc.Dc() == nullptr) {
        return;
    }
    RECT ring = WholeWindow(window);
    for (int i = 0; i < bevelWidth; ++i) {
        FrameRect(dc.Dc(), &ring, StyleBrush(TStyleColor::Surface));
        InflateRect(&ring, -1, -1);
    }
    FrameRect(dc.Dc(), &ring, StyleBrush(FieldBorder(focused)));
    InflateRect(&ring, -1, -1);
    FrameRect(dc.Dc(), &ring, StyleBrush(TStyleColor::Field));
}

constexpr TStyleHooks kPainterHooks = {
    .backgroundBrush = BackgroundBrush,
    .controlColor = ControlColor,
    .colourFrame = ColourFrame,
    .paintClientEdge = PaintClientEdge,
    .paintBeveledEdge = PaintBeveledEdge,
    .paintButton = PaintStyledButton,
    .paintTabs = PaintStyledTabs,
    .paintGroupFrame = PaintStyledGroupFrame,
    .paintStatusBar = PaintStyledStatusBar,
    .paintComboBox = PaintStyledComboBox,
    .paintDropList = PaintStyledDropList,
};

}  // namespace

const TStyleHooks& StylePainterHooks() {
    return kPainterHooks;
}

void StyleChanged() {
    ForgetStyleObjects();
    EnumThreadWindows(GetCurrentThreadId(), RestyleWindow, 0);
}

}  // namespace vcl
