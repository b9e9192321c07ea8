// A status bar of panels, in the system's status-bar font, without a size grip.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/vcl/win_control.h"

namespace vcl {

class TStatusBar;

// One panel: its width and its text. The last panel reaches to the bar's end.
class TStatusPanel {
  public:
    TStatusPanel(TStatusBar& bar, int index) : bar_(bar), index_(index) {}

    int Width() const { return width_; }
    void SetWidth(int width);
    std::u16string Text() const;
    void SetText(std::u16string_view text);

  private:
    TStatusBar& bar_;
    int index_;
    int width_ = 50;
};

class TStatusBar : public TWinControl {
  public:
    explicit TStatusBar(TWinControl* parent);

    TStatusPanel& AddPanel();
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel& Panels(int index) { return panels_.at(static_cast<size_t>(index)); }

    // For TStatusPanel: hands the panels' edges to the control again.
    void UpdateParts();

    void WndProc(TMessage& message) override;

  private:
    std::deque<TStatusPanel> panels_;
};

}  // namespace vcl
