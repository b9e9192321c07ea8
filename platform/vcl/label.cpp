#include "platform/vcl/label.h"

#include <string>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/win_text.h"

namespace vcl {

TLabel::TLabel(TWinControl* parent) : TWinControl(parent) {
    SetBounds({0, 0, 31, 13});
    CreateHandle({L"STATIC", SS_LEFT | SS_NOPREFIX, 0});
}

void TLabel::SetCaption(std::u16string_view caption) {
    TWinControl::SetCaption(caption);
    FitToText();
}

void TLabel::SetBounds(const TBounds& bounds) {
    TWinControl::SetBounds(bounds);
    FitToText();
}

void TLabel::ApplyFont() {
    TWinControl::ApplyFont();
    FitToText();
}

// The letters go straight onto the label's background, the page's colour.
HBRUSH TLabel::ControlColor(HDC dc) {
    HBRUSH background = TWinControl::ControlColor(dc);
    SetBkMode(dc, TRANSPARENT);
    return background;
}

// DT_CALCRECT with DT_WORDBREAK keeps the width and gives the height the
// wrapped text needs, widening only for a word that does not fit.
void TLabel::FitToText() {
    HWND window = Handle();
    if (window == nullptr) {
        return;
    }
    const std::wstring text = ToWide(Caption());
    if (text.empty()) {
        return;
    }
    RECT area{0, 0, Scale(Width()), 0};
    {
        const ClientDcScope dc(window);
        const SelectionScope font(dc.Dc(), Font.Handle());
        DrawTextW(dc.Dc(), text.c_str(), static_cast<int>(text.size()), &area,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
    }
    TWinControl::SetBounds({Left(), Top(), Unscale(area.right), Unscale(area.bottom)});
}

}  // namespace vcl
