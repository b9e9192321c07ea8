#include "platform/vcl/style_drawing.h"

#include <memory>
#include <type_traits>

#include "platform/vcl/gdi_handles.h"

namespace vcl {
namespace {

using UniquePen = std::unique_ptr<std::remove_pointer_t<HPEN>, GdiObjectDeleter>;

// Selects an object into a device context for one scope.
class Selection {
  public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(dc_, previous_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace

void FillRoundedRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int radius) {
    const UniquePen pen(CreatePen(PS_SOLID, 1, border));
    const UniqueBrush brush(CreateSolidBrush(fill));
    const Selection penSelection(dc, pen.get());
    const Selection brushSelection(dc, brush.get());
    if (radius > 0) {
        RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, radius * 2, radius * 2);
    } else {
        Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
}

void FrameRoundedRect(HDC dc, const RECT& rect, COLORREF color, int radius, int width) {
    const UniquePen pen(CreatePen(PS_SOLID, 1, color));
    const Selection penSelection(dc, pen.get());
    const Selection brushSelection(dc, GetStockObject(NULL_BRUSH));
    for (int ring = 0; ring < width; ++ring) {
        const int r = radius > ring ? (radius - ring) * 2 : 0;
        RoundRect(dc, rect.left + ring, rect.top + ring, rect.right - ring, rect.bottom - ring, r,
                  r);
    }
}

void DrawLabelText(HDC dc, HWND fontOwner, const std::wstring& text, RECT rect, COLORREF color,
                   bool left) {
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(fontOwner, WM_GETFONT, 0, 0));
    const Selection fontSelection(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = SetTextColor(dc, color);
    const UINT format =
        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (left ? DT_LEFT : DT_CENTER);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SetTextColor(dc, previousColor);
    SetBkMode(dc, previousMode);
}

void DrawDropArrow(HDC dc, const RECT& rect, COLORREF color) {
    const int centreX = (rect.left + rect.right) / 2;
    const int centreY = (rect.top + rect.bottom) / 2;
    const UniquePen pen(CreatePen(PS_SOLID, 2, color));
    const Selection penSelection(dc, pen.get());
    const POINT chevron[] = {
        {centreX - 4, centreY - 2}, {centreX, centreY + 2}, {centreX + 4, centreY - 2}};
    Polyline(dc, chevron, 3);
}

std::wstring WindowTextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace vcl
