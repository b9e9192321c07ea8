// High contrast: while the system runs a high-contrast theme the window
// shows the native look in the system's colours, as the system's own
// programs do, whatever style is selected. The style manager asks
// HighContrastOn() and sets the system's colours in force; the controls ask
// SystemColoursInForce() where they would give a colour of their own.
#pragma once

#include <windows.h>

#include "platform/vcl/vcl_types.h"

namespace vcl {

// Whether a high-contrast theme is on, as the question in place answers it:
// by default the system's (SPI_GETHIGHCONTRAST, HCF_HIGHCONTRASTON).
bool HighContrastOn();

// Puts another question in place of the system's; null puts the system's
// back. For tests, on a system that cannot switch high contrast.
using HighContrastQuery = bool (*)();
void SetHighContrastQuery(HighContrastQuery query);

// While in force, the colours a control gives (its font colour, a
// background of its own) give way to the system's.
bool SystemColoursInForce();
// For the style manager.
void SetSystemColoursInForce(bool inForce);

// The system's colours for a control whose background is `color`: a field
// (the window colour) takes the window and window-text colours, anything
// else the button face and button text.
HBRUSH SystemBackgroundBrush(TColor color);
// WM_CTLCOLOR*: sets the text and background colours into `dc` and gives
// the brush of the background.
HBRUSH SystemControlColor(HDC dc, TColor color);

}  // namespace vcl
