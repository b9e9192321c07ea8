// A single-line edit field. Tab selects its whole text, as in a dialog.
#pragma once

#include "platform/vcl/win_control.h"

namespace vcl {

class TEdit : public TWinControl {
  public:
    explicit TEdit(TWinControl* parent);

    void SelectAll();
    void TabbedInto() override { SelectAll(); }
};

}  // namespace vcl
