/*
 * Keeps one solid brush per style colour and one solid pen per colour and width in a single static
 * table, and makes each slot from the active style's colour the first time it is asked for.
 * StyleBrush and StylePen hand out handles that stay in the table. ForgetStyleObjects empties
 * every slot, so the next requests are made from whatever style is active then.
 */
#include "platform/vcl/style_palette.h"

#include <array>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_manager.h"

namespace vcl {
namespace {

// Pens exist in widths 1 and 2 only; the pen rows are indexed by width minus one.
constexpr int kPenWidths = 2;

struct StyleObjects {
    std::array<UniqueBrush, kStyleColorCount> brushes;
    std::array<std::array<UniquePen, kStyleColorCount>, kPenWidths> pens;
};

// A function-local static, so the table is built on first use and every caller shares it.
StyleObjects& Objects() {
    static StyleObjects objects;
    return objects;
}

size_t Index(TStyleColor which) {
    return static_cast<size_t>(which);
}

}  // namespace

COLORREF StyleColor(TStyleColor which) {
    const TStyleDescription* style = TStyleManager::ActiveStyle();
    return style != nullptr ? style->Color(which) : 0;
}

int StyleCornerRadius() {
    const TStyleDescription* style = TStyleManager::ActiveStyle();
    return style != nullptr ? style->cornerRadius : 0;
}

HBRUSH StyleBrush(TStyleColor which) {
    UniqueBrush& brush = Objects().brushes[Index(which)];
    if (!brush) {
        // An empty slot was never made or has been forgotten; the colour is read now, from the
        // style active at this moment.
        brush.reset(CreateSolidBrush(StyleColor(which)));
    }
    return brush.get();
}

HPEN StylePen(TStyleColor which, int width) {
    // Any width is forced into 1..2, e.g. 0 gives 1 and 5 gives 2, so the row index stays in
    // range.
    const int clamped = width < 1 ? 1 : (width > kPenWidths ? kPenWidths : width);
    UniquePen& pen = Objects().pens[static_cast<size_t>(clamped - 1)][Index(which)];
    if (!pen) {
        pen.reset(CreatePen(PS_SOLID, clamped, StyleColor(which)));
    }
    return pen.get();
}

void ForgetStyleObjects() {
    StyleObjects& objects = Objects();
    for (UniqueBrush& brush : objects.brushes) {
        brush.reset();
    }
    for (auto& row : objects.pens) {
        for (UniquePen& pen : row) {
            pen.reset();
        }
    }
}

}  // namespace vcl
