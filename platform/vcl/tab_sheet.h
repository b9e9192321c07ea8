// One page of a page control: a container shown while its tab is selected.
#pragma once

#include <string_view>

#include "platform/vcl/win_control.h"

namespace vcl {

class TPageControl;

class TTabSheet : public TWinControl {
  public:
    // The page joins the control's pages at the end, with a tab of its own.
    explicit TTabSheet(TPageControl* pageControl);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // The caption shows on the page's tab.
    void SetCaption(std::u16string_view caption) override;

    void WndProc(TMessage& message) override;

  private:
    friend class TPageControl;

    TPageControl* pageControl_;
};

}  // namespace vcl
