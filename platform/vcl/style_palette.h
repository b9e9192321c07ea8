// The colours of the style in force and the GDI objects the painter draws
// them with. Each brush and pen is made once, the first time it is asked
// for, and kept until the style changes: painting makes and frees none.
#pragma once

#include <windows.h>

#include "platform/vcl/style_format.h"

namespace vcl {

// A colour of the style in force; 0 with none.
COLORREF StyleColor(TStyleColor which);
// The radius of rounded corners of the style in force, in pixels.
int StyleCornerRadius();

// A solid brush of the colour, and a solid pen of it `width` pixels wide
// (1 or 2, the widths the painter draws with).
HBRUSH StyleBrush(TStyleColor which);
HPEN StylePen(TStyleColor which, int width = 1);

// Frees every brush and pen made so far; the next request makes them anew.
void ForgetStyleObjects();

}  // namespace vcl
