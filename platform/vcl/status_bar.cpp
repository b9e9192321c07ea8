#include "platform/vcl/status_bar.h"

#include <commctrl.h>

#include <vector>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_hooks.h"
#include "platform/vcl/win_text.h"

namespace vcl {

TStatusBar::TStatusBar(TWinControl* parent) : TWinControl(parent) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        Font.AssignLogFont(metrics.lfStatusFont);
    }
    SetBounds({0, 0, 0, 19});
    // CCS_NOPARENTALIGN | CCS_NORESIZE: the bar keeps the place and height it is given.
    CreateHandle({STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0});
}

TStatusPanel& TStatusBar::AddPanel() {
    panels_.emplace_back(*this, PanelCount());
    UpdateParts();
    return panels_.back();
}

// Under a visual style the bar is drawn whole: background, line and panels.
void TStatusBar::WndProc(TMessage& message) {
    if (const TStyleHooks* style = InstalledStyleHooks()) {
        switch (message.Msg) {
            case WM_ERASEBKGND:
                message.Result = 1;
                return;
            case WM_PAINT: {
                const PaintScope paint(Handle());
                style->paintStatusBar(Handle(), paint.Dc());
                message.Result = 0;
                return;
            }
            default:
                break;
        }
    }
    TWinControl::WndProc(message);
}

// SB_SETPARTS: wParam the number of parts, lParam their right edges; -1 for
// the last runs to the end of the bar.
void TStatusBar::UpdateParts() {
    std::vector<int> rightEdges;
    int edge = 0;
    for (const TStatusPanel& panel : panels_) {
        edge += Scale(panel.Width());
        rightEdges.push_back(edge);
    }
    if (!rightEdges.empty()) {
        rightEdges.back() = -1;
    }
    SendMessageW(Handle(), SB_SETPARTS, rightEdges.size(),
                 reinterpret_cast<LPARAM>(rightEdges.data()));
}

void TStatusPanel::SetWidth(int width) {
    width_ = width;
    bar_.UpdateParts();
}

// SB_GETTEXTLENGTHW: LOWORD the length; SB_GETTEXTW: wParam the part, lParam the buffer.
std::u16string TStatusPanel::Text() const {
    HWND window = bar_.Handle();
    const LRESULT length = LOWORD(SendMessageW(window, SB_GETTEXTLENGTHW, index_, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window, SB_GETTEXTW, index_, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return FromWide(text);
}

// SB_SETTEXTW: LOBYTE of wParam the part, the high bits the drawing (0: sunken).
// The same text again changes nothing and is not handed to the control.
void TStatusPanel::SetText(std::u16string_view text) {
    if (text == Text()) {
        return;
    }
    SendMessageW(bar_.Handle(), SB_SETTEXTW, static_cast<WPARAM>(index_),
                 reinterpret_cast<LPARAM>(ToWide(text).c_str()));
    // The control repaints only the place it recorded for the panel; the
    // styled bar draws the panel over the whole bar, so all of it is redrawn.
    if (InstalledStyleHooks() != nullptr) {
        InvalidateRect(bar_.Handle(), nullptr, FALSE);
    }
}

}  // namespace vcl
