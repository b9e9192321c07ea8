// A push button. Space (the stock behaviour) and Enter click it while it has
// the focus; the focused button wears the default-button frame.
#pragma once

#include "platform/vcl/win_control.h"

namespace vcl {

class TButton : public TWinControl {
  public:
    explicit TButton(TWinControl* parent);

    // Raises OnClick, as a click of the mouse does.
    void Click();

    TNotifyEvent OnClick;

    void WndProc(TMessage& message) override;
    bool CommandNotification(WORD code) override;
    // NM_CUSTOMDRAW: a visual style draws the button whole.
    bool Notification(NMHDR& header, LRESULT& result) override;

  private:
    void ShowAsDefault(bool isDefault);
};

}  // namespace vcl
