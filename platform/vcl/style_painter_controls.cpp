// The painter's drawing of the controls that a style draws whole.
#include <string>

#include "platform/vcl/style_drawing.h"
#include "platform/vcl/style_manager.h"
#include "platform/vcl/style_painter.h"

namespace vcl {
namespace {

int CornerRadius() {
    const TStyleDescription* style = TStyleManager::ActiveStyle();
    return style != nullptr ? style->CornerRadius : 0;
}

struct TButtonLook {
    TStyleColor face;
    TStyleColor text;
};

TButtonLook ButtonLook(UINT state) {
    if ((state & CDIS_DISABLED) != 0) {
        return {TStyleColor::ButtonDisabled, TStyleColor::ButtonTextDisabled};
    }
    if ((state & CDIS_SELECTED) != 0) {
        return {TStyleColor::ButtonPressed, TStyleColor::ButtonText};
    }
    if ((state & CDIS_HOT) != 0) {
        return {TStyleColor::ButtonHot, TStyleColor::ButtonText};
    }
    return {TStyleColor::Button, TStyleColor::ButtonText};
}

}  // namespace

bool PaintStyledButton(const NMCUSTOMDRAW& draw, LRESULT& result) {
    if (!StyleActive()) {
        return false;
    }
    if (draw.dwDrawStage != CDDS_PREPAINT) {
        result = CDRF_DODEFAULT;
        return true;
    }
    HWND button = draw.hdr.hwndFrom;
    const bool isDefault = (GetWindowLongPtrW(button, GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
    const bool focused = (draw.uItemState & CDIS_FOCUS) != 0 || isDefault || GetFocus() == button;
    const bool disabled = (draw.uItemState & CDIS_DISABLED) != 0 || !IsWindowEnabled(button);
    const TButtonLook look = ButtonLook(disabled ? CDIS_DISABLED : draw.uItemState);
    const int radius = CornerRadius();
    FillRect(draw.hdc, &draw.rc, StyleBrush(TStyleColor::Surface));
    FillRoundedRect(draw.hdc, draw.rc, StyleColor(look.face), StyleColor(TStyleColor::ButtonBorder),
                    radius);
    if (focused && !disabled) {
        FrameRoundedRect(draw.hdc, draw.rc, StyleColor(TStyleColor::Focus), radius, 2);
    }
    RECT text = draw.rc;
    if ((draw.uItemState & CDIS_SELECTED) != 0) {
        OffsetRect(&text, 1, 1);
    }
    DrawLabelText(draw.hdc, button, WindowTextOf(button), text, StyleColor(look.text));
    result = CDRF_SKIPDEFAULT;
    return true;
}

// TCM_GETITEMCOUNT, TCM_GETCURSEL and TCM_GETITEMRECT give the tabs and their
// places; TCM_GETITEMW with TCIF_TEXT each tab's text.
void PaintStyledTabs(HWND tabControl, HDC dc) {
    RECT client{};
    GetClientRect(tabControl, &client);
    FillRect(dc, &client, StyleBrush(TStyleColor::Surface));
    const int count = static_cast<int>(SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0));
    const int selected = static_cast<int>(SendMessageW(tabControl, TCM_GETCURSEL, 0, 0));
    const bool focused = GetFocus() == tabControl;
    const int radius = CornerRadius();
    for (int index = 0; index < count; ++index) {
        RECT tab{};
        SendMessageW(tabControl, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
        wchar_t buffer[256] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessageW(tabControl, TCM_GETITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        const bool isSelected = index == selected;
        FillRoundedRect(dc, tab,
                        StyleColor(isSelected ? TStyleColor::TabSelected : TStyleColor::Tab),
                        StyleColor(TStyleColor::TabBorder), radius);
        if (focused && isSelected) {
            FrameRoundedRect(dc, tab, StyleColor(TStyleColor::Focus), radius, 2);
        }
        DrawLabelText(dc, tabControl, buffer, tab,
                      StyleColor(isSelected ? TStyleColor::TabTextSelected : TStyleColor::TabText));
    }
}

void PaintStyledGroupFrame(HDC dc, const RECT& frame) {
    FrameRoundedRect(dc, frame, StyleColor(TStyleColor::GroupBorder), CornerRadius(), 1);
}

// SB_GETPARTS gives the number of panels; SB_GETRECT and SB_GETTEXTW each one's place and text.
void PaintStyledStatusBar(HWND statusBar, HDC dc) {
    RECT client{};
    GetClientRect(statusBar, &client);
    FillRect(dc, &client, StyleBrush(TStyleColor::Status));
    RECT line{client.left, client.top, client.right, client.top + 1};
    FillRect(dc, &line, StyleBrush(TStyleColor::StatusBorder));
    const int parts = static_cast<int>(SendMessageW(statusBar, SB_GETPARTS, 0, 0));
    for (int part = 0; part < parts; ++part) {
        RECT place{};
        SendMessageW(statusBar, SB_GETRECT, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(&place));
        const LRESULT length = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, part, 0));
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(statusBar, SB_GETTEXTW, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        // The last panel runs to the end of the bar, whatever width the control
        // recorded for it when its parts were set (the bar may have been narrower then).
        if (part + 1 == parts) {
            place.right = client.right;
        }
        place.left += 4;
        DrawLabelText(dc, statusBar, text, place, StyleColor(TStyleColor::StatusText), true);
        if (part + 1 < parts) {
            RECT divider{place.right - 1, place.top + 2, place.right, place.bottom - 2};
            FillRect(dc, &divider, StyleBrush(TStyleColor::StatusBorder));
        }
    }
}

// CB_GETCURSEL and CB_GETLBTEXT give the selected entry; CB_GETDROPPEDSTATE
// whether the list is open.
void PaintStyledComboBox(HWND comboBox, HDC dc) {
    RECT client{};
    GetClientRect(comboBox, &client);
    const bool focused = GetFocus() == comboBox;
    const bool dropped = SendMessageW(comboBox, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    FillRect(dc, &client, StyleBrush(TStyleColor::Surface));
    FillRoundedRect(
        dc, client, StyleColor(TStyleColor::Field),
        StyleColor(focused || dropped ? TStyleColor::FieldBorderFocused : TStyleColor::FieldBorder),
        CornerRadius() / 2);
    const int buttonWidth = GetSystemMetrics(SM_CXVSCROLL);
    RECT button{client.right - buttonWidth - 1, client.top + 1, client.right - 1,
                client.bottom - 1};
    FillRect(dc, &button, StyleBrush(dropped ? TStyleColor::ButtonPressed : TStyleColor::Button));
    RECT divider{button.left, button.top, button.left + 1, button.bottom};
    FillRect(dc, &divider, StyleBrush(TStyleColor::FieldBorder));
    DrawDropArrow(dc, button, StyleColor(TStyleColor::ButtonText));

    const LRESULT index = SendMessageW(comboBox, CB_GETCURSEL, 0, 0);
    std::wstring text;
    if (index != CB_ERR) {
        const LRESULT length =
            SendMessageW(comboBox, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length != CB_ERR) {
            text.assign(static_cast<size_t>(length) + 1, L'\0');
            SendMessageW(comboBox, CB_GETLBTEXT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<size_t>(length));
        }
    }
    RECT field{client.left + 3, client.top + 3, button.left - 2, client.bottom - 3};
    TStyleColor textColor = TStyleColor::FieldText;
    if (focused && !dropped) {
        FillRect(dc, &field, StyleBrush(TStyleColor::Selection));
        textColor = TStyleColor::SelectionText;
    }
    field.left += 3;
    DrawLabelText(dc, comboBox, text, field, StyleColor(textColor), true);
}

}  // namespace vcl
