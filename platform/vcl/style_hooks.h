// The one way from the controls to a visual style: a table of hooks that the
// style manager installs while a style is in force and removes when the
// system's look comes back. With no table installed every control keeps its
// native look; a control asks for the table where it would paint or colour
// something and draws natively when there is none.
#pragma once

#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include "platform/vcl/vcl_types.h"

namespace vcl {

struct TStyleHooks {
    // The brush for a control's background colour: the style's surface for
    // the button face, its field for the window colour; null for a colour
    // the style leaves alone.
    HBRUSH (*backgroundBrush)(TColor color);
    // WM_CTLCOLOR*: text and background of a control whose background is
    // `color`, and the brush; fields take the style's field text, whatever
    // the control's font colour.
    HBRUSH (*controlColor)(HDC dc, TColor color);
    // The title bar and border colours of a top-level window, where the
    // system lets a program choose them.
    void (*colourFrame)(HWND window);
    // After the default WM_NCPAINT of a window with a client edge: the edge
    // in the style's field border (the focused one while it has the focus).
    void (*paintClientEdge)(HWND window, bool focused);
    // The whole non-client ring of a field with a tile bevel around its
    // client edge: the bevel in the surface colour, then the edge.
    void (*paintBeveledEdge)(HWND window, int bevelWidth, bool focused);
    // NM_CUSTOMDRAW of a push button: drawn whole at the prepaint stage.
    void (*paintButton)(const NMCUSTOMDRAW& draw, bool focused, LRESULT& result);
    // The whole client area of a tab control in button mode.
    void (*paintTabs)(HWND tabControl, HDC dc, bool focused);
    // The frame of a group box, inside `frame`.
    void (*paintGroupFrame)(HDC dc, const RECT& frame);
    // The whole client area of a status bar: background, the line that
    // parts it from the window, and the text of each panel.
    void (*paintStatusBar)(HWND statusBar, HDC dc);
    // The closed box of a drop-down list: field, frame, the selected
    // entry's text and the drop button.
    void (*paintComboBox)(HWND comboBox, HDC dc, bool focused);
    // The open list of a drop-down list box: its entries on the field
    // colour, the picked one in the selection colour.
    void (*paintDropList)(HWND list, HDC dc);
};

// The table in force, or null for the native look.
const TStyleHooks* InstalledStyleHooks();

// For the style manager: puts a table in force, or none.
void InstallStyleHooks(const TStyleHooks* hooks);

}  // namespace vcl
