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
    // Sizes the window so that its client area has this size.
    void SetClientSize(int width, int height);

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
    void RestoreFocus();
    void FocusControl(TWinControl& control, bool byTab);

    HWND lastFocus_ = nullptr;
    bool shownBefore_ = false;
};

}  // namespace vcl
