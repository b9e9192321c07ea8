// A top-level window of fixed size that holds controls: it walks the Tab key
// through them, gives the focus back to the control that had it when it is
// activated again, and ends the message loop when the main form is destroyed.
#pragma once

#include <string_view>

#include "platform/vcl/win_control.h"

namespace vcl {

class TForm : public TWinControl {
  public:
    TForm();
    ~TForm() override;

    // The first form made is the main form; destroying it ends the message loop.
    static TForm* MainForm();

    int ClientWidth() const;
    int ClientHeight() const;
    // Sizes the window so that its client area has this size (given for 96
    // DPI, like the controls' bounds).
    void SetClientSize(int width, int height);
    // The form has moved to a screen of another DPI (WM_DPICHANGED).
    void DpiChanged(int dpi, const RECT& suggested);

    // Shows the window, centred on the screen the first time.
    void Show();
    // Closes the window as its title bar's close button does, once the
    // current message has been handled.
    void Close();

    // The control that has (or, while the form is inactive, last had) the focus.
    TWinControl* ActiveControl() const;
    // Moves the focus along the Tab walk.
    void SelectNext(bool forward);

    // Raised by DoCreate, which a derived form calls when all its controls exist.
    TNotifyEvent OnCreate;

    void WndProc(TMessage& message) override;

  protected:
    void DoCreate();

  private:
    // The system's settings or colours have changed: the look follows high
    // contrast, and the common controls among the children take the new colours.
    void OnSettingChange();
    void OnSysColorChange();
    void RestoreFocus();
    void FocusControl(TWinControl& control, bool byTab);

    void FitFrameToClient(int left, int top);

    SIZE designClient_{};
    HWND lastFocus_ = nullptr;
    bool shownBefore_ = false;
};

}  // namespace vcl
