// The base of every control: it owns one window and one font, keeps its place
// among its parent's controls, and receives every message of its window
// through WndProc. Notifications that a child sends its parent (WM_COMMAND,
// WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM) are reflected to the child that sent
// them, so that each control handles its own. Where a control paints or
// colours something, it asks the style hooks (style_hooks.h) and draws
// natively when no style has installed any.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/font.h"
#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/vcl_types.h"

namespace vcl {

struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

class TWinControl : public TObject {
  public:
    explicit TWinControl(TWinControl* parent);
    ~TWinControl() override;

    // Null once the window has been destroyed, by this object or by the system.
    HWND Handle() const { return handle_; }
    TWinControl* Parent() const { return parent_; }
    // The child controls in creation order.
    const std::vector<TWinControl*>& Controls() const { return controls_; }

    const TBounds& Bounds() const { return bounds_; }
    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width; }
    int Height() const { return bounds_.Height; }
    virtual void SetBounds(const TBounds& bounds);

    // The dots per inch of the form's screen. A child's bounds and every
    // font are given for 96 DPI and shown scaled, so the window looks as it
    // does at 96 DPI, only sharper; a form's own bounds are screen pixels.
    int Dpi() const { return parent_ != nullptr ? parent_->Dpi() : dpi_; }
    // A length given for 96 DPI, in pixels now, and back.
    int Scale(int length) const { return MulDiv(length, Dpi(), 96); }
    int Unscale(int pixels) const { return MulDiv(pixels, 96, Dpi()); }

    // Keeps the control to an edge of its parent's client area, across its width.
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // The position among the parent's controls in the walk of the Tab key.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int tabOrder) { tabOrder_ = tabOrder; }
    // Whether the Tab key stops at this control.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

    // The window text: a button's caption, an edit's content.
    std::u16string Caption() const;
    virtual void SetCaption(std::u16string_view caption);
    std::u16string Text() const { return Caption(); }
    void SetText(std::u16string_view text) { SetCaption(text); }

    // Background colour of the client area.
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // The input method to switch to while the control has the focus; empty
    // for none. Matched by the display name the system lists it under.
    const std::u16string& ImeName() const { return imeName_; }
    void SetImeName(std::u16string imeName) { imeName_ = std::move(imeName); }

    // Whether the window has the keyboard focus, as its last WM_SETFOCUS or
    // WM_KILLFOCUS said.
    bool Focused() const { return focused_; }
    void SetFocus();
    // Runs when the Tab key has brought the focus here.
    virtual void TabbedInto() {}

    // The control's own font; a new control starts with a copy of its parent's.
    TFont Font;

    // Every message of the window arrives here; the default handling reflects
    // notifications to the child that sent them and then calls DefaultHandler.
    virtual void WndProc(TMessage& message);

    // Reflected notifications. Each returns whether it handled the message.
    virtual bool CommandNotification(WORD code);
    virtual bool Notification(NMHDR& header, LRESULT& result);
    virtual bool DrawItem(DRAWITEMSTRUCT& item);
    // WM_CTLCOLOR*: prepares the device context and gives the background brush.
    virtual HBRUSH ControlColor(HDC dc);

    // The control that owns a window of this library, or null.
    static TWinControl* FromHandle(HWND window);

  protected:
    struct TCreateParams {
        // A stock class (subclassed), or null for one of the library's own.
        const wchar_t* StockClassName;
        DWORD Style;
        DWORD ExStyle;
        // Which of the library's own classes, when not a stock one; null for
        // the container class.
        const wchar_t* OwnClassName = nullptr;
    };
    // Makes the window at the current bounds. Derived constructors call it
    // once. Throws EOSError, with the system's error, when the system makes
    // no window or refuses the library its messages.
    void CreateHandle(const TCreateParams& params);
    // What the window would do without this object.
    LRESULT DefaultHandler(TMessage& message);
    // Sends the current font to the window.
    virtual void ApplyFont();
    // Places the children that keep to an edge.
    void Realign();
    HBRUSH BackgroundBrush();
    // Fills the client area with the background colour (WM_ERASEBKGND).
    void EraseBackground(HDC dc);
    // The client size of the window, in pixels.
    SIZE ClientSize() const;
    // For a form: takes the DPI of its screen; every control is placed and
    // lettered anew for it.
    void SetDpi(int dpi);
    // Fields have a client edge, which a visual style draws in its own colours.
    bool HasClientEdge() const;
    void RedrawStyledClientEdge();

  private:
    friend LRESULT CALLBACK OwnClassWindowProcedure(HWND, UINT, WPARAM, LPARAM);
    friend void DeliverMessage(TWinControl& control, TMessage& message) noexcept;

    void AttachOwnClassHandle(HWND window) { handle_ = window; }
    // After WM_NCDESTROY: the window is gone, the object stays.
    void ReleaseHandle();
    void MoveWindowToBounds();
    // The bounds in pixels of the window: a child's scaled, a form's as given.
    TBounds WindowBounds() const;
    void ApplyDpiToTree(int dpi);
    void ForgetChild(TWinControl* child);

    TWinControl* parent_;
    std::vector<TWinControl*> controls_;
    HWND handle_ = nullptr;
    // The procedure of a stock window's class; null for the library's own class.
    WNDPROC stockProcedure_ = nullptr;
    bool focused_ = false;
    // The font last handed to the window with WM_SETFONT.
    HFONT appliedFont_ = nullptr;
    TBounds bounds_;
    TAlign align_ = TAlign::alNone;
    bool visible_ = true;
    int tabOrder_;
    bool tabStop_ = false;
    TColor color_ = clBtnFace;
    int dpi_ = 96;
    UniqueBrush ownBrush_;
    std::u16string imeName_;
};

}  // namespace vcl
