// The painter's drawing of the controls that a style draws whole.
#include <string>

#include "platform/vcl/style_drawing.h"
#include "platform/vcl/style_painter.h"
#include "platform/vcl/style_palette.h"

namespace vcl {
namespace {

struct ButtonLook {
    TStyleColor face;
    TStyleColor text;
};

// The order of the checks sets the precedence disabled, then pressed, then hot, so a disabled
// button under the mouse still takes the disabled colours.
ButtonLook LookOf(UINT state) {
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

// LB_GETTEXTLEN and LB_GETTEXT (or CB_GETLBTEXTLEN and CB_GETLBTEXT): the
// text of one entry of a list, empty when there is no such entry.
std::wstring EntryText(HWND window, UINT lengthMessage, UINT textMessage, LRESULT index) {
    // LB_ERR or CB_ERR (negative) for an index that does not exist, or a length of zero, gives an
    // empty string without asking for the text.
    const LRESULT length = SendMessageW(window, lengthMessage, static_cast<WPARAM>(index), 0);
    if (length <= 0) {
        return {};
    }
    // The buffer has room for the terminator the control writes, and the resize then cuts it off
    // again.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(window, textMessage, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

}  // namespace

void PaintStyledButton(const NMCUSTOMDRAW& draw, bool focused, LRESULT& result) {
    // Only the prepaint stage is drawn; every other stage is left to the control's default
    // drawing.
    if (draw.dwDrawStage != CDDS_PREPAINT) {
        result = CDRF_DODEFAULT;
        return;
    }
    HWND button = draw.hdr.hwndFrom;
    const bool isDefault = (GetWindowLongPtrW(button, GWL_STYLE) & BS_DEFPUSHBUTTON) != 0;
    const bool framed = (draw.uItemState & CDIS_FOCUS) != 0 || isDefault || focused;
    // The window's own enabled state is checked as well, so a disabled button draws in the
    // disabled colours even when the state flags lack CDIS_DISABLED.
    const bool disabled = (draw.uItemState & CDIS_DISABLED) != 0 || !IsWindowEnabled(button);
    // Passing CDIS_DISABLED alone forces the disabled colours, whatever other state bits are set.
    const ButtonLook look = LookOf(disabled ? CDIS_DISABLED : draw.uItemState);
    const int radius = StyleCornerRadius();
    // The surface fill comes first so the corners that the rounded face leaves open show the
    // window colour.
    FillRect(draw.hdc, &draw.rc, StyleBrush(TStyleColor::Surface));
    FillRoundedRect(draw.hdc, draw.rc, StyleBrush(look.face), StylePen(TStyleColor::ButtonBorder),
                    radius);
    if (framed && !disabled) {
        FrameRoundedRect(draw.hdc, draw.rc, StylePen(TStyleColor::Focus), radius, 2);
    }
    RECT text = draw.rc;
    // The label of a pressed button moves one pixel right and down.
    if ((draw.uItemState & CDIS_SELECTED) != 0) {
        OffsetRect(&text, 1, 1);
    }
    DrawLabelText(draw.hdc, button, WindowTextOf(button), text, StyleColor(look.text));
    // CDRF_SKIPDEFAULT stops the control from drawing its own face over this one.
    result = CDRF_SKIPDEFAULT;
}

// TCM_GETITEMCOUNT, TCM_GETCURSEL and TCM_GETITEMRECT give the tabs and their
// places; TCM_GETITEMW with TCIF_TEXT each tab's text.
void PaintStyledTabs(HWND tabControl, HDC dc, bool focused) {
    RECT client{};
    GetClientRect(tabControl, &client);
    FillRect(dc, &client, StyleBrush(TStyleColor::Surface));
    const int count = static_cast<int>(SendMessageW(tabControl, TCM_GETITEMCOUNT, 0, 0));
    // TCM_GETCURSEL gives -1 when no tab is selected; that matches no index, so every tab is then
    // drawn unselected.
    const int selected = static_cast<int>(SendMessageW(tabControl, TCM_GETCURSEL, 0, 0));
    const int radius = StyleCornerRadius();
    for (int index = 0; index < count; ++index) {
        RECT tab{};
        SendMessageW(tabControl, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
        // Tab text is read into a fixed buffer, so a label longer than 255 characters is cut
        // short.
        wchar_t buffer[256] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessageW(tabControl, TCM_GETITEMW, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&item));
        const bool isSelected = index == selected;
        FillRoundedRect(dc, tab,
                        StyleBrush(isSelected ? TStyleColor::TabSelected : TStyleColor::Tab),
                        StylePen(TStyleColor::TabBorder), radius);
        // The focus ring goes only on the selected tab, and only while the control has the focus.
        if (focused && isSelected) {
            FrameRoundedRect(dc, tab, StylePen(TStyleColor::Focus), radius, 2);
        }
        DrawLabelText(dc, tabControl, buffer, tab,
                      StyleColor(isSelected ? TStyleColor::TabTextSelected : TStyleColor::TabText));
    }
}

void PaintStyledGroupFrame(HDC dc, const RECT& frame) {
    FrameRoundedRect(dc, frame, StylePen(TStyleColor::GroupBorder), StyleCornerRadius(), 1);
}

// SB_GETPARTS gives the number of panels; SB_GETRECT and SB_GETTEXTW each one's place and text.
void PaintStyledStatusBar(HWND statusBar, HDC dc) {
    RECT client{};
    GetClientRect(statusBar, &client);
    FillRect(dc, &client, StyleBrush(TStyleColor::Status));
    RECT line{client.left, client.top, client.right, client.top + 1};
    // A one-pixel line along the top separates the bar from the window above it.
    FillRect(dc, &line, StyleBrush(TStyleColor::StatusBorder));
    const int parts = static_cast<int>(SendMessageW(statusBar, SB_GETPARTS, 0, 0));
    for (int part = 0; part < parts; ++part) {
        RECT place{};
        SendMessageW(statusBar, SB_GETRECT, static_cast<WPARAM>(part),
                     reinterpret_cast<LPARAM>(&place));
        // Only the low word of SB_GETTEXTLENGTHW is the text length, so the high word is dropped.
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
        // The text starts four pixels inside its panel.
        place.left += 4;
        DrawLabelText(dc, statusBar, text, place, StyleColor(TStyleColor::StatusText), true);
        // A divider follows every panel except the last; with three panels, two dividers are
        // drawn.
        if (part + 1 < parts) {
            RECT divider{place.right - 1, place.top + 2, place.right, place.bottom - 2};
            FillRect(dc, &divider, StyleBrush(TStyleColor::StatusBorder));
        }
    }
}

// CB_GETCURSEL and CB_GETLBTEXT give the selected entry; CB_GETDROPPEDSTATE
// whether the list is open.
void PaintStyledComboBox(HWND comboBox, HDC dc, bool focused) {
    RECT client{};
    GetClientRect(comboBox, &client);
    // The open state changes both the frame colour and the drop button's face.
    const bool dropped = SendMessageW(comboBox, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
    FillRect(dc, &client, StyleBrush(TStyleColor::Surface));
    FillRoundedRect(
        dc, client, StyleBrush(TStyleColor::Field),
        StylePen(focused || dropped ? TStyleColor::FieldBorderFocused : TStyleColor::FieldBorder),
        StyleCornerRadius() / 2);
    // The drop button is as wide as a vertical scroll bar and sits one pixel inside the frame on
    // three sides.
    const int buttonWidth = GetSystemMetrics(SM_CXVSCROLL);
    RECT button{client.right - buttonWidth - 1, client.top + 1, client.right - 1,
                client.bottom - 1};
    FillRect(dc, &button, StyleBrush(dropped ? TStyleColor::ButtonPressed : TStyleColor::Button));
    RECT divider{button.left, button.top, button.left + 1, button.bottom};
    FillRect(dc, &divider, StyleBrush(TStyleColor::FieldBorder));
    DrawDropArrow(dc, button, StylePen(TStyleColor::ButtonText, 2));

    const LRESULT index = SendMessageW(comboBox, CB_GETCURSEL, 0, 0);
    // CB_ERR means no entry is selected, so the box shows no text.
    const std::wstring text =
        index != CB_ERR ? EntryText(comboBox, CB_GETLBTEXTLEN, CB_GETLBTEXT, index) : L"";
    // The text field sits three pixels inside the frame and ends two pixels before the drop
    // button.
    RECT field{client.left + 3, client.top + 3, button.left - 2, client.bottom - 3};
    TStyleColor textColor = TStyleColor::FieldText;
    // While focused and closed, the field is highlighted like a picked entry; while open, the list
    // shows the pick instead.
    if (focused && !dropped) {
        FillRect(dc, &field, StyleBrush(TStyleColor::Selection));
        textColor = TStyleColor::SelectionText;
    }
    field.left += 3;
    DrawLabelText(dc, comboBox, text, field, StyleColor(textColor), true);
}

// LB_GETTOPINDEX, LB_GETCOUNT, LB_GETCURSEL and LB_GETITEMRECT give the
// entries in view.
void PaintStyledDropList(HWND list, HDC dc) {
    RECT client{};
    GetClientRect(list, &client);
    FillRect(dc, &client, StyleBrush(TStyleColor::Field));
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // Drawing starts at the first visible entry, and the index >= 0 test ends the loop at once if
    // LB_GETTOPINDEX gives LB_ERR.
    for (LRESULT index = SendMessageW(list, LB_GETTOPINDEX, 0, 0); index >= 0 && index < count;
         ++index) {
        RECT item{};
        // The loop stops at the first entry whose rectangle cannot be read or that starts below
        // the client area, so only entries in view are drawn.
        if (SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&item)) == LB_ERR ||
            item.top >= client.bottom) {
            break;
        }
        const std::wstring text = EntryText(list, LB_GETTEXTLEN, LB_GETTEXT, index);
        TStyleColor textColor = TStyleColor::FieldText;
        // The picked entry is filled in the selection colour, and its text switches to the
        // selection text colour.
        if (index == selected) {
            FillRect(dc, &item, StyleBrush(TStyleColor::Selection));
            textColor = TStyleColor::SelectionText;
        }
        // The entry's text is indented three pixels from its left edge.
        item.left += 3;
        DrawLabelText(dc, list, text, item, StyleColor(textColor), true);
    }
}

}  // namespace vcl
