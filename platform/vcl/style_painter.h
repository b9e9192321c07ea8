// The style painter: while a style is in force it draws the colours, borders
// and frames of the window and its controls. Each control asks it from the
// hook it already has (its own painting, a reflected WM_CTLCOLOR*, a
// reflected NM_CUSTOMDRAW); with no style in force every function here
// leaves the control to its native look.
#pragma once

#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include "platform/vcl/style_format.h"
#include "platform/vcl/vcl_types.h"

namespace vcl {

// Whether a style is in force.
bool StyleActive();
// A colour of the style in force; only while one is.
COLORREF StyleColor(TStyleColor which);
// A brush of that colour, owned by the painter until the style changes.
HBRUSH StyleBrush(TStyleColor which);

// After the style in force has changed: every window of the thread takes
// its new frame colours and is drawn again.
void StyleChanged();

// The style's brush for a control's background colour: the surface for the
// button face, the field for the window colour; null for any other colour,
// or with no style.
HBRUSH StyledBackgroundBrush(TColor color);

// WM_CTLCOLOR*: text and background of a control whose background colour is
// `color`. Fields take the style's field text, whatever the font's colour.
// Null with no style.
HBRUSH StyledControlColor(HDC dc, TColor color);

// The title bar and border colours of a top-level window, where the system
// lets a program choose them; the system's own with no style.
void ApplyStyleToFrame(HWND window);

// After the default WM_NCPAINT of a window with a client edge: the edge in
// the style's field border (the focused one while it has the focus).
void PaintStyledClientEdge(HWND window);

// The frame of a field with a tile bevel around its client edge, drawn over
// the whole non-client ring: the bevel in the surface colour, then the edge.
void PaintStyledBeveledEdge(HWND window, int bevelWidth);

// NM_CUSTOMDRAW of a push button: draws it whole at the prepaint stage.
// False with no style, which leaves the button to the system.
bool PaintStyledButton(const NMCUSTOMDRAW& draw, LRESULT& result);

// The whole client area of a tab control in button mode: its background and
// each tab as a button, the selected one lit.
void PaintStyledTabs(HWND tabControl, HDC dc);

// The frame of a group box, inside `frame`.
void PaintStyledGroupFrame(HDC dc, const RECT& frame);

// The whole client area of a status bar: background, the line that parts it
// from the window, and the text of each panel.
void PaintStyledStatusBar(HWND statusBar, HDC dc);

// The closed box of a drop-down list: field, frame, the selected entry's
// text and the drop button.
void PaintStyledComboBox(HWND comboBox, HDC dc);

}  // namespace vcl
