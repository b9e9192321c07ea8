// A page control: a row of tabs (or buttons) over a stack of pages, of which
// the selected one shows. The pages lie inside the control's own window.
#pragma once

#include <string_view>
#include <vector>

#include "platform/vcl/win_control.h"

namespace vcl {

class TTabSheet;
struct TStyleHooks;

enum class TTabStyle { tsTabs, tsButtons };

class TPageControl : public TWinControl {
  public:
    explicit TPageControl(TWinControl* parent);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet& Pages(int index) const { return *pages_.at(static_cast<size_t>(index)); }

    int ActivePageIndex() const;
    void SetActivePageIndex(int index);

    // Buttons instead of tabs: TCS_BUTTONS on the tab control.
    void SetStyle(TTabStyle style);
    // The height of the tabs in pixels; 0 lets the font decide.
    void SetTabHeight(int height);

    void SetBounds(const TBounds& bounds) override;
    bool Notification(NMHDR& header, LRESULT& result) override;
    void WndProc(TMessage& message) override;

    // For TTabSheet: a page joins, leaves, or renames its tab.
    void AddPage(TTabSheet& page);
    void RemovePage(TTabSheet& page);
    void SetTabCaption(TTabSheet& page, std::u16string_view caption);

  protected:
    void ApplyFont() override;

  private:
    void ShowActivePage();
    // The arrow keys pick the neighbouring page, with tabs and buttons alike.
    bool SelectNeighbourPage(WPARAM virtualKey);
    void PlacePages();
    bool PaintStyled(const TStyleHooks& style, TMessage& message);
    int IndexOf(const TTabSheet& page) const;

    std::vector<TTabSheet*> pages_;
};

}  // namespace vcl
