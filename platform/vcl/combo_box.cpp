#include "platform/vcl/combo_box.h"

#include "platform/vcl/drop_list.h"
#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_hooks.h"
#include "platform/vcl/win_text.h"

namespace vcl {
namespace {

constexpr int kDropDownCount = 8;

}  // namespace

void TComboBoxItems::Add(std::u16string_view entry) {
    entries_.emplace_back(entry);
    // CB_ADDSTRING: lParam the text; unsorted lists keep it at the end.
    SendMessageW(box_.Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(entry).c_str()));
}

void TComboBoxItems::Clear() {
    entries_.clear();
    SendMessageW(box_.Handle(), CB_RESETCONTENT, 0, 0);
}

TComboBox::TComboBox(TWinControl* parent) : TWinControl(parent) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds({0, 0, 145, 21});
    CreateHandle({L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0});
    FollowDropList(Handle());
    FitClosedHeight();
}

// CB_GETCURSEL: the selected index, or CB_ERR (-1) for none.
int TComboBox::ItemIndex() const {
    return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::u16string TComboBox::Text() const {
    const int index = ItemIndex();
    return index >= 0 && index < Items.Count() ? Items[index] : std::u16string();
}

// The window of a combo box is as high as the closed box and its open list together.
void TComboBox::SetBounds(const TBounds& bounds) {
    // The stock placing gives the window the closed height alone.
    sizedTo_ = {};
    TWinControl::SetBounds(bounds);
    FitClosedHeight();
}

void TComboBox::ApplyFont() {
    TWinControl::ApplyFont();
    FitClosedHeight();
}

// CB_SETITEMHEIGHT with wParam -1 sets the height of the selection field; the
// closed box adds its frame, measured on the first fit and taken off. The
// window is then as high as the closed box and the open list together. Each
// CB_SETITEMHEIGHT moves the box's list window too, which is dear, so the
// field is sized again only when its height or the font has changed.
void TComboBox::FitClosedHeight() {
    HWND window = Handle();
    if (window == nullptr) {
        return;
    }
    const int wanted = Scale(Height());
    const HFONT font = Font.Handle();
    if (wanted != fieldFit_.height || font != fieldFit_.font) {
        const auto fieldHeight = [&](int height) {
            SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
        };
        fieldHeight(wanted - frame_);
        RECT closed{};
        GetWindowRect(window, &closed);
        const int frame = (closed.bottom - closed.top) - (wanted - frame_);
        if (frame > 0 && frame != frame_ && wanted - frame > 0) {
            frame_ = frame;
            fieldHeight(wanted - frame);
        }
        fieldFit_ = {wanted, font};
    }
    const int itemHeight = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
    const SIZE whole{Scale(Width()), wanted + itemHeight * kDropDownCount + 2};
    if (whole.cx != sizedTo_.cx || whole.cy != sizedTo_.cy) {
        SetWindowPos(window, nullptr, 0, 0, whole.cx, whole.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        sizedTo_ = whole;
    }
}

void TComboBox::TypeToSelect(char16_t key) {
    const auto match =
        typeAhead_.Type(key, static_cast<std::uint32_t>(GetMessageTime()), Items.Entries());
    if (match && static_cast<int>(*match) != ItemIndex()) {
        SetItemIndex(static_cast<int>(*match));
        // The parent hears of the new selection as it would from the stock list.
        HWND parent = GetParent(Handle());
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Handle()), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(Handle()));
    }
}

// Under a visual style the closed box is drawn whole, and its open list takes
// the field's colours (the list reports WM_CTLCOLORLISTBOX to its combo box).
bool TComboBox::PaintStyled(const TStyleHooks& style, TMessage& message) {
    switch (message.Msg) {
        case WM_ERASEBKGND:
            message.Result = 1;
            return true;
        case WM_PAINT: {
            const PaintScope paint(Handle());
            style.paintComboBox(Handle(), paint.Dc(), Focused());
            message.Result = 0;
            return true;
        }
        case WM_CTLCOLORLISTBOX:
            message.Result =
                reinterpret_cast<LRESULT>(ControlColor(reinterpret_cast<HDC>(message.WParam)));
            return true;
        default:
            return false;
    }
}

// The stock box draws its selection field straight away on these, outside
// WM_PAINT; the style's drawing follows at once.
void TComboBox::RepaintStyledAfter(UINT messageId) {
    switch (messageId) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_CAPTURECHANGED:
        case CB_SETCURSEL:
        case CB_SHOWDROPDOWN:
            RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            break;
        default:
            break;
    }
}

void TComboBox::WndProc(TMessage& message) {
    if (const TStyleHooks* style = InstalledStyleHooks();
        style != nullptr && PaintStyled(*style, message)) {
        return;
    }
    if (message.Msg == WM_CHAR) {
        char16_t key = static_cast<char16_t>(message.WParam);
        if (OnKeyPress) {
            OnKeyPress(this, key);
        }
        if (key == 0) {
            message.Result = 0;
            return;
        }
        if (key == u'\b' || key >= u' ') {
            TypeToSelect(key);
            message.Result = 0;
            return;
        }
        message.WParam = key;
    }
    TWinControl::WndProc(message);
    if (InstalledStyleHooks() != nullptr && Handle() != nullptr) {
        RepaintStyledAfter(message.Msg);
    }
}

}  // namespace vcl
