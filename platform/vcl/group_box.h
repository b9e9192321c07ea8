// A group box: a container with an etched frame and an optional caption.
#pragma once

#include "platform/vcl/win_control.h"

namespace vcl {

class TGroupBox : public TWinControl {
  public:
    explicit TGroupBox(TWinControl* parent);

    void WndProc(TMessage& message) override;

  private:
    void Paint(HDC dc);
};

}  // namespace vcl
