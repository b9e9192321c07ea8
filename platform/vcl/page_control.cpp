#include "platform/vcl/page_control.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_hooks.h"
#include "platform/vcl/tab_sheet.h"
#include "platform/vcl/win_text.h"

namespace vcl {
namespace {

// The margin between the control's edges and its pages, left, right and below.
constexpr int kPageMargin = 4;

}  // namespace

TPageControl::TPageControl(TWinControl* parent) : TWinControl(parent) {
    SetTabStop(true);
    SetBounds({0, 0, 289, 193});
    CreateHandle(
        {WC_TABCONTROLW, WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT});
}

TPageControl::~TPageControl() {
    for (TTabSheet* page : pages_) {
        page->pageControl_ = nullptr;
    }
}

int TPageControl::IndexOf(const TTabSheet& page) const {
    const auto found = std::find(pages_.begin(), pages_.end(), &page);
    return found != pages_.end() ? static_cast<int>(found - pages_.begin()) : -1;
}

// TCM_INSERTITEM: wParam the position, lParam the TCITEM with the tab's text.
void TPageControl::AddPage(TTabSheet& page) {
    pages_.push_back(&page);
    std::wstring caption = ToWide(page.Caption());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessageW(Handle(), TCM_INSERTITEMW, pages_.size() - 1, reinterpret_cast<LPARAM>(&item));
    PlacePages();
    ShowActivePage();
}

void TPageControl::RemovePage(TTabSheet& page) {
    const int index = IndexOf(page);
    if (index < 0) {
        return;
    }
    pages_.erase(pages_.begin() + index);
    if (Handle() != nullptr) {
        SendMessageW(Handle(), TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    }
}

void TPageControl::SetTabCaption(TTabSheet& page, std::u16string_view caption) {
    const int index = IndexOf(page);
    if (index < 0) {
        return;
    }
    std::wstring text = ToWide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(Handle(), TCM_SETITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
    PlacePages();
}

// TCM_GETCURSEL: the selected tab, or -1.
int TPageControl::ActivePageIndex() const {
    return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
}

void TPageControl::SetActivePageIndex(int index) {
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowActivePage();
}

// The selected page shows before the others hide, so that the focus, if it
// was on a page that hides, has somewhere to be.
void TPageControl::ShowActivePage() {
    const int active = ActivePageIndex();
    if (active >= 0 && active < PageCount()) {
        pages_[static_cast<size_t>(active)]->SetVisible(true);
    }
    for (int i = 0; i < PageCount(); ++i) {
        if (i != active) {
            TTabSheet& page = *pages_[static_cast<size_t>(i)];
            if (page.Handle() != nullptr && IsChild(page.Handle(), GetFocus())) {
                SetFocus();
            }
            page.SetVisible(false);
        }
    }
}

void TPageControl::SetStyle(TTabStyle style) {
    LONG_PTR bits = GetWindowLongPtrW(Handle(), GWL_STYLE);
    bits = style == TTabStyle::tsButtons ? (bits | TCS_BUTTONS) : (bits & ~LONG_PTR{TCS_BUTTONS});
    SetWindowLongPtrW(Handle(), GWL_STYLE, bits);
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    PlacePages();
}

// TCM_SETITEMSIZE: LOWORD the width (used only with fixed-width tabs), HIWORD the height.
void TPageControl::SetTabHeight(int height) {
    SendMessageW(Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(0, Scale(height)));
    PlacePages();
}

void TPageControl::SetBounds(const TBounds& bounds) {
    TWinControl::SetBounds(bounds);
    PlacePages();
}

void TPageControl::ApplyFont() {
    TWinControl::ApplyFont();
    PlacePages();
}

// Pages fill the area TCM_ADJUSTRECT leaves below the tabs, within the margin.
void TPageControl::PlacePages() {
    if (Handle() == nullptr) {
        return;
    }
    RECT area{};
    GetClientRect(Handle(), &area);
    const RECT client = area;
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    area.left = client.left + Scale(kPageMargin);
    area.right = client.right - Scale(kPageMargin);
    area.bottom = client.bottom - Scale(kPageMargin);
    // Pages are placed, like every child, in lengths for 96 DPI.
    const TBounds place{Unscale(area.left), Unscale(area.top), Unscale(area.right - area.left),
                        Unscale(area.bottom - area.top)};
    for (TTabSheet* page : pages_) {
        page->SetBounds(place);
    }
}

// In button mode the stock control moves only a focus mark between the
// buttons, which leaves the keyboard no way to pick a page: the arrows select.
// TCM_SETCURFOCUS keeps the focus mark on the selected button.
bool TPageControl::SelectNeighbourPage(WPARAM virtualKey) {
    const int step = virtualKey == VK_LEFT ? -1 : (virtualKey == VK_RIGHT ? 1 : 0);
    if (step == 0) {
        return false;
    }
    const int target = ActivePageIndex() + step;
    if (target >= 0 && target < PageCount()) {
        SetActivePageIndex(target);
        SendMessageW(Handle(), TCM_SETCURFOCUS, static_cast<WPARAM>(target), 0);
    }
    return true;
}

void TPageControl::WndProc(TMessage& message) {
    if (message.Msg == WM_KEYDOWN && SelectNeighbourPage(message.WParam)) {
        message.Result = 0;
        return;
    }
    if (const TStyleHooks* style = InstalledStyleHooks();
        style != nullptr && PaintStyled(*style, message)) {
        return;
    }
    TWinControl::WndProc(message);
}

// Under a visual style the tabs are drawn whole, as buttons of the style.
bool TPageControl::PaintStyled(const TStyleHooks& style, TMessage& message) {
    switch (message.Msg) {
        case WM_ERASEBKGND:
            message.Result = 1;
            return true;
        case WM_PAINT: {
            const PaintScope paint(Handle());
            style.paintTabs(Handle(), paint.Dc(), Focused());
            message.Result = 0;
            return true;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(Handle(), nullptr, FALSE);
            return false;
        default:
            return false;
    }
}

bool TPageControl::Notification(NMHDR& header, LRESULT& result) {
    if (header.code == TCN_SELCHANGE) {
        ShowActivePage();
        result = 0;
        return true;
    }
    return false;
}

}  // namespace vcl
