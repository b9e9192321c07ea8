/*
 * Drawing primitives for the style painter: each selects the caller's pen, brush or font in a
 * SelectionScope for the span of one call and draws. DrawLabelText also puts back the text colour
 * and background mode it changed. WindowTextOf reads a window's text into a string sized to what
 * was copied.
 */
#include "platform/vcl/style_drawing.h"

#include "platform/vcl/gdi_handles.h"

namespace vcl {

void FillRoundedRect(HDC dc, const RECT& rect, HBRUSH fill, HPEN border, int radius) {
    const SelectionScope penSelection(dc, border);
    const SelectionScope brushSelection(dc, fill);
    if (radius > 0) {
        // RoundRect takes the corner ellipse's width and height, so a radius of 4 gives an 8 by 8
        // ellipse.
        RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, radius * 2, radius * 2);
    } else {
        Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    }
}

void FrameRoundedRect(HDC dc, const RECT& rect, HPEN pen, int radius, int width) {
    const SelectionScope penSelection(dc, pen);
    const SelectionScope brushSelection(dc, GetStockObject(NULL_BRUSH));
    // Each ring moves one pixel inward with a corner one pixel smaller, so the rings nest. With
    // radius 3 and width 2 the diameters are 6 and 4, and rings at or beyond the radius get square
    // corners.
    for (int ring = 0; ring < width; ++ring) {
        const int diameter = radius > ring ? (radius - ring) * 2 : 0;
        RoundRect(dc, rect.left + ring, rect.top + ring, rect.right - ring, rect.bottom - ring,
                  diameter, diameter);
    }
}

void DrawLabelText(HDC dc, HWND fontOwner, const std::wstring& text, RECT rect, COLORREF color,
                   bool left) {
    // WM_GETFONT gives null for a window that uses the system font; the stock GUI font is used
    // then.
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(fontOwner, WM_GETFONT, 0, 0));
    const SelectionScope fontSelection(dc,
                                       font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColor = SetTextColor(dc, color);
    const UINT format =
        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (left ? DT_LEFT : DT_CENTER);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    SetTextColor(dc, previousColor);
    SetBkMode(dc, previousMode);
}

void DrawDropArrow(HDC dc, const RECT& rect, HPEN pen) {
    const int centreX = (rect.left + rect.right) / 2;
    const int centreY = (rect.top + rect.bottom) / 2;
    const SelectionScope penSelection(dc, pen);
    // The chevron is always 8 pixels wide and 4 high around the centre, whatever the rectangle's
    // size.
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
