/*
 * Keeps two process-wide settings in function-local statics. The first is the high-contrast
 * question, which asks SystemParametersInfoW by default and can be swapped for another function.
 * The second is a flag the style manager sets. The colour helpers treat only clWindow as a field;
 * any other colour gets the button-face pair.
 */
#include "platform/vcl/high_contrast.h"

namespace vcl {
namespace {

bool SystemHighContrastOn() {
    HIGHCONTRASTW setting{};
    setting.cbSize = sizeof(setting);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(setting), &setting, 0) != FALSE &&
           (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

HighContrastQuery& Query() {
    static HighContrastQuery query = SystemHighContrastOn;
    return query;
}

bool& SystemColours() {
    static bool inForce = false;
    return inForce;
}

bool IsField(TColor color) {
    return color == clWindow;
}

}  // namespace

bool HighContrastOn() {
    return Query()();
}

void SetHighContrastQuery(HighContrastQuery query) {
    // Null puts the system query back, so Query() never holds a null pointer and HighContrastOn
    // can call it without a check.
    Query() = query != nullptr ? query : SystemHighContrastOn;
}

bool SystemColoursInForce() {
    return SystemColours();
}

void SetSystemColoursInForce(bool inForce) {
    SystemColours() = inForce;
}

HBRUSH SystemBackgroundBrush(TColor color) {
    return GetSysColorBrush(IsField(color) ? COLOR_WINDOW : COLOR_BTNFACE);
}

HBRUSH SystemControlColor(HDC dc, TColor color) {
    const bool field = IsField(color);
    SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
    return SystemBackgroundBrush(color);
}

}  // namespace vcl
