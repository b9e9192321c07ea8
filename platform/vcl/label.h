// A text label: plain text on its parent's background, wrapped at word
// breaks, its height (and, for a word longer than the width, its width)
// fitted to the text.
#pragma once

#include <string_view>

#include "platform/vcl/win_control.h"

namespace vcl {

class TLabel : public TWinControl {
  public:
    explicit TLabel(TWinControl* parent);

    void SetCaption(std::u16string_view caption) override;
    void SetBounds(const TBounds& bounds) override;
    HBRUSH ControlColor(HDC dc) override;

  protected:
    void ApplyFont() override;

  private:
    void FitToText();
};

}  // namespace vcl
