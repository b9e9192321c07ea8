// The style painter: while a style is in force it draws the colours, borders
// and frames of the window and its controls. The controls reach it only
// through the hook table of style_hooks.h, which the style manager installs
// with the style; nothing here is called while the system's look is in force.
#pragma once

#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include "platform/vcl/style_hooks.h"

namespace vcl {

// The painter's hooks, for the style manager to install.
const TStyleHooks& StylePainterHooks();

// After the style in force has changed or gone: the painter's brushes and
// pens are made anew for it, and every window of the thread takes its new
// frame colours and is drawn again.
void StyleChanged();

// The drawing of the controls a style draws whole (style_painter_controls.cpp).
void PaintStyledButton(const NMCUSTOMDRAW& draw, bool focused, LRESULT& result);
void PaintStyledTabs(HWND tabControl, HDC dc, bool focused);
void PaintStyledGroupFrame(HDC dc, const RECT& frame);
void PaintStyledStatusBar(HWND statusBar, HDC dc);
void PaintStyledComboBox(HWND comboBox, HDC dc, bool focused);
void PaintStyledDropList(HWND list, HDC dc);

}  // namespace vcl
