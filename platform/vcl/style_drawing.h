// Small drawing helpers of the style painter, each leaving the device
// context as it found it. They draw with the brushes and pens they are
// given and make none of their own.
#pragma once

#include <windows.h>

#include <string>

namespace vcl {

// A rectangle with rounded corners (radius 0: square), filled and outlined.
void FillRoundedRect(HDC dc, const RECT& rect, HBRUSH fill, HPEN border, int radius);

// A ring of `width` pixels just inside `rect`, rounded like FillRoundedRect,
// drawn with a pen one pixel wide.
void FrameRoundedRect(HDC dc, const RECT& rect, HPEN pen, int radius, int width);

// One line of text centred in `rect` (or, with `left`, from its left edge),
// in the window's own font, on a transparent background.
void DrawLabelText(HDC dc, HWND fontOwner, const std::wstring& text, RECT rect, COLORREF color,
                   bool left = false);

// A small downward chevron centred in `rect`.
void DrawDropArrow(HDC dc, const RECT& rect, HPEN pen);

// The window's text.
std::wstring WindowTextOf(HWND window);

}  // namespace vcl
