/*
 * Gives each control its window, its place in a tree of parents and children, and its message
 * handling. The constructor links the control into its parent's list; the destructor cuts the
 * links both ways and then destroys the window. CreateHandle makes the window at the scaled bounds
 * and subclasses it when it is of a stock class. A child's bounds are kept in 96-DPI units and
 * converted on every move, so SetDpi walks the tree to refit fonts, places and edge alignment.
 * WndProc hands child notifications back to their sender, tracks the focus for input methods and
 * styled edges, and otherwise calls the stock or default procedure.
 */
#include "platform/vcl/win_control.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/vcl/high_contrast.h"
#include "platform/vcl/input_method.h"
#include "platform/vcl/message_dispatch.h"
#include "platform/vcl/os_error.h"
#include "platform/vcl/style_hooks.h"
#include "platform/vcl/win_text.h"

namespace vcl {

TWinControl::TWinControl(TWinControl* parent)
    : parent_(parent),
      tabOrder_(parent != nullptr ? static_cast<int>(parent->controls_.size()) : 0) {
    if (parent_ != nullptr) {
        Font = parent_->Font;
        parent_->controls_.push_back(this);
    }
    // Assigned after the parent's font is copied, so the handler left in place is this control's.
    Font.OnChange = [this] { ApplyFont(); };
}

TWinControl::~TWinControl() {
    // Children are orphaned, not destroyed; with parent_ cleared, their destructors no longer call
    // into this object.
    for (TWinControl* child : controls_) {
        child->parent_ = nullptr;
    }
    if (parent_ != nullptr) {
        parent_->ForgetChild(this);
    }
    if (handle_ != nullptr) {
        // Detach first: the window's last messages must not reach a half-destroyed object.
        HWND window = handle_;
        ReleaseHandle();
        DestroyWindow(window);
    }
}

void TWinControl::ForgetChild(TWinControl* child) {
    // Erase-remove drops every occurrence of the child.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), child), controls_.end());
}

void TWinControl::CreateHandle(const TCreateParams& params) {
    DWORD style = params.Style;
    if (parent_ != nullptr) {
        // Any control with a parent is a child window, placed in the parent's client area, so the
        // parent's window must already exist.
        style |= WS_CHILD;
    }
    if (visible_) {
        style |= WS_VISIBLE;
    }
    HWND parentWindow = parent_ != nullptr ? parent_->Handle() : nullptr;
    const wchar_t* className = params.StockClassName != nullptr ? params.StockClassName
                               : params.OwnClassName != nullptr ? params.OwnClassName
                                                                : OwnWindowClassName();
    // The font is fitted to the DPI here, before ApplyFont below sends it.
    Font.SetPixelsPerInch(Dpi());
    const TBounds place = WindowBounds();
    // this goes as the creation parameter. handle_ is set below only for a stock class; a window
    // of the library's own classes gets its handle through AttachOwnClassHandle.
    HWND window =
        CreateWindowExW(params.ExStyle, className, L"", style, place.Left, place.Top, place.Width,
                        place.Height, parentWindow, nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        // Read at once, before any other call can overwrite the error.
        const DWORD error = GetLastError();
        throw EOSError(L"Creating a window of class " + std::wstring(className), error);
    }
    if (params.StockClassName != nullptr) {
        stockProcedure_ = SubclassStockWindow(window, *this);
        if (stockProcedure_ == nullptr) {
            const DWORD error = GetLastError();
            // A window that cannot be subclassed is destroyed before throwing, so no window is
            // left without its control.
            DestroyWindow(window);
            throw EOSError(L"Subclassing a window of class " + std::wstring(className), error);
        }
        handle_ = window;
    }
    ApplyFont();
}

void TWinControl::ReleaseHandle() {
    if (handle_ == nullptr) {
        return;
    }
    ReleaseControlWindow(handle_);
    handle_ = nullptr;
    stockProcedure_ = nullptr;
    // Clearing the handle makes the next ApplyFont send WM_SETFONT again, not only repaint.
    appliedFont_ = nullptr;
    focused_ = false;
}

TWinControl* TWinControl::FromHandle(HWND window) {
    return window != nullptr ? ControlOfWindow(window) : nullptr;
}

void TWinControl::SetBounds(const TBounds& bounds) {
    bounds_ = bounds;
    MoveWindowToBounds();
}

TBounds TWinControl::WindowBounds() const {
    // A form's bounds are screen pixels and are used unscaled.
    if (parent_ == nullptr) {
        return bounds_;
    }
    // Example at 144 DPI: Left 10 becomes MulDiv(10, 144, 96) = 15.
    return {Scale(bounds_.Left), Scale(bounds_.Top), Scale(bounds_.Width), Scale(bounds_.Height)};
}

void TWinControl::MoveWindowToBounds() {
    if (handle_ != nullptr) {
        const TBounds place = WindowBounds();
        SetWindowPos(handle_, nullptr, place.Left, place.Top, place.Width, place.Height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TWinControl::SetDpi(int dpi) {
    // A non-positive DPI is ignored, as Unscale divides by it; a repeat is ignored too, as it
    // would refit the whole tree for nothing.
    if (dpi <= 0 || dpi == dpi_) {
        return;
    }
    dpi_ = dpi;
    ApplyDpiToTree(dpi);
}

// Each control takes its font for the new DPI and its scaled place; the
// derived controls fit themselves again through SetBounds and ApplyFont.
void TWinControl::ApplyDpiToTree(int dpi) {
    Font.SetPixelsPerInch(dpi);
    // Only children are moved; a form's own bounds stay in screen pixels.
    if (parent_ != nullptr) {
        SetBounds(bounds_);
    }
    for (TWinControl* child : controls_) {
        child->ApplyDpiToTree(dpi);
    }
    // Runs after the children have their new fonts and places, against this control's new client
    // size.
    Realign();
}

void TWinControl::SetAlign(TAlign align) {
    align_ = align;
    if (parent_ != nullptr) {
        // Alignment is the parent's layout, so the parent places all its aligned children again.
        parent_->Realign();
    }
}

// Controls keep to their edges in creation order, each taking its strip off
// what the ones before it left.
void TWinControl::Realign() {
    const SIZE pixels = ClientSize();
    // Children's bounds are in 96-DPI units, so the client pixels are converted back; 300 pixels
    // at 144 DPI gives 200.
    const SIZE client{Unscale(pixels.cx), Unscale(pixels.cy)};
    int top = 0;
    int bottom = client.cy;
    for (TWinControl* child : controls_) {
        switch (child->align_) {
            case TAlign::alTop:
                // Example, client height 200: alTop children of heights 20 and 30 get Top 0 and
                // 20, and an alBottom child of height 25 gets Top 175. Each takes the full client
                // width and keeps its own height; alNone children are left where they are.
                child->SetBounds({0, top, client.cx, child->bounds_.Height});
                top += child->bounds_.Height;
                break;
            case TAlign::alBottom:
                bottom -= child->bounds_.Height;
                child->SetBounds({0, bottom, client.cx, child->bounds_.Height});
                break;
            case TAlign::alNone:
                break;
        }
    }
}

SIZE TWinControl::ClientSize() const {
    RECT client{};
    // Without a window the size is 0 by 0.
    if (handle_ != nullptr) {
        GetClientRect(handle_, &client);
    }
    return {client.right - client.left, client.bottom - client.top};
}

void TWinControl::SetVisible(bool visible) {
    // Stored even without a window, so CreateHandle can add WS_VISIBLE from it.
    visible_ = visible;
    if (handle_ != nullptr) {
        ShowWindow(handle_, visible ? SW_SHOW : SW_HIDE);
    }
}

std::u16string TWinControl::Caption() const {
    if (handle_ == nullptr) {
        return {};
    }
    const int length = GetWindowTextLengthW(handle_);
    // One extra unit for the terminating null that GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(handle_, text.data(), length + 1);
    // Cut to the number of units actually copied, which can be fewer than the length first
    // reported; a failure's 0 gives empty text.
    text.resize(static_cast<size_t>(std::max(copied, 0)));
    return FromWide(text);
}

void TWinControl::SetCaption(std::u16string_view caption) {
    // Without a window the caption is not kept anywhere, and Caption gives empty text.
    if (handle_ != nullptr) {
        SetWindowTextW(handle_, ToWide(caption).c_str());
    }
}

void TWinControl::SetColor(TColor color) {
    color_ = color;
    // The cached brush has the old colour; BackgroundBrush makes a new one when next asked.
    ownBrush_.reset();
    if (handle_ != nullptr) {
        InvalidateRect(handle_, nullptr, TRUE);
    }
}

// In order: the style hooks, then the system colours in force, then a system colour's own brush,
// then a solid brush kept by the control. A hook that gives null falls through to the next.
HBRUSH TWinControl::BackgroundBrush() {
    if (const TStyleHooks* style = InstalledStyleHooks()) {
        if (HBRUSH styled = style->backgroundBrush(color_)) {
            return styled;
        }
    }
    if (SystemColoursInForce()) {
        return SystemBackgroundBrush(color_);
    }
    if ((color_ & kSystemColorFlag) != 0) {
        // The low byte is the COLOR_* index: clBtnFace gives GetSysColorBrush(15). Brushes from
        // GetSysColorBrush belong to the system, so none is cached.
        return GetSysColorBrush(static_cast<int>(color_ & 0xFFu));
    }
    if (!ownBrush_) {
        ownBrush_.reset(CreateSolidBrush(ColorToRGB(color_)));
    }
    return ownBrush_.get();
}

void TWinControl::EraseBackground(HDC dc) {
    RECT client{};
    GetClientRect(handle_, &client);
    FillRect(dc, &client, BackgroundBrush());
}

void TWinControl::SetFocus() {
    if (handle_ != nullptr) {
        ::SetFocus(handle_);
    }
}

// A change of the colour alone keeps the GDI font: the window only needs
// painting again, not the font and the new layout that WM_SETFONT brings.
void TWinControl::ApplyFont() {
    if (handle_ == nullptr) {
        return;
    }
    HFONT font = Font.Handle();
    if (font == appliedFont_) {
        InvalidateRect(handle_, nullptr, TRUE);
        return;
    }
    appliedFont_ = font;
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// The defaults handle nothing, so WndProc goes on to DefaultHandler.
bool TWinControl::CommandNotification(WORD) {
    return false;
}

bool TWinControl::Notification(NMHDR&, LRESULT&) {
    return false;
}

bool TWinControl::DrawItem(DRAWITEMSTRUCT&) {
    return false;
}

// The control's font colour on its background colour; in high contrast the
// system's text colour on its background.
HBRUSH TWinControl::ControlColor(HDC dc) {
    if (const TStyleHooks* style = InstalledStyleHooks()) {
        // With style hooks installed their answer is final, even a null brush, unlike in
        // BackgroundBrush.
        return style->controlColor(dc, color_);
    }
    if (SystemColoursInForce()) {
        return SystemControlColor(dc, color_);
    }
    SetTextColor(dc, ColorToRGB(Font.Color()));
    SetBkColor(dc, ColorToRGB(color_));
    return BackgroundBrush();
}

void TWinControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_COMMAND:
            // lParam is the sending child's window and HIWORD(wParam) the notification code. A
            // menu or accelerator command has no window, so FromHandle gives null and the default
            // handling runs.
            if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(message.LParam));
                child != nullptr && child->CommandNotification(HIWORD(message.WParam))) {
                message.Result = 0;
                return;
            }
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(message.LParam);
            // The child writes message.Result itself through the reference.
            if (TWinControl* child = FromHandle(header->hwndFrom);
                child != nullptr && child->Notification(*header, message.Result)) {
                return;
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
            if (TWinControl* child = FromHandle(item->hwndItem);
                child != nullptr && child->DrawItem(*item)) {
                // TRUE tells the system that the item was drawn.
                message.Result = TRUE;
                return;
            }
            break;
        }
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORSTATIC:
            if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(message.LParam));
                child != nullptr) {
                // A null brush falls through to the default colours.
                if (HBRUSH brush = child->ControlColor(reinterpret_cast<HDC>(message.WParam))) {
                    message.Result = reinterpret_cast<LRESULT>(brush);
                    return;
                }
            }
            break;
        case WM_SETFOCUS:
            // Set before the edge is redrawn, so the style paints it in the focused colour.
            focused_ = true;
            if (!imeName_.empty()) {
                SwitchInputMethodOnFocus(imeName_);
            }
            RedrawStyledClientEdge();
            break;
        case WM_KILLFOCUS:
            focused_ = false;
            if (!imeName_.empty()) {
                SwitchInputMethodOnLeave(imeName_);
            }
            RedrawStyledClientEdge();
            break;
        case WM_NCPAINT:
            // The default frame is painted first and the style's edge is drawn over it; returning
            // here keeps the default handling from running a second time.
            message.Result = DefaultHandler(message);
            if (const TStyleHooks* style = InstalledStyleHooks();
                style != nullptr && HasClientEdge()) {
                style->paintClientEdge(handle_, focused_);
            }
            return;
        default:
            break;
    }
    message.Result = DefaultHandler(message);
}

bool TWinControl::HasClientEdge() const {
    return handle_ != nullptr && (GetWindowLongPtrW(handle_, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0;
}

// The style draws a focused field's edge in another colour.
void TWinControl::RedrawStyledClientEdge() {
    if (InstalledStyleHooks() != nullptr && HasClientEdge()) {
        RedrawWindow(handle_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    }
}

LRESULT TWinControl::DefaultHandler(TMessage& message) {
    if (stockProcedure_ != nullptr) {
        // A stock window goes back to its class's own procedure, saved when it was subclassed; a
        // window of the library's own class goes to DefWindowProcW.
        return CallWindowProcW(stockProcedure_, handle_, message.Msg, message.WParam,
                               message.LParam);
    }
    return DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
}

}  // namespace vcl
