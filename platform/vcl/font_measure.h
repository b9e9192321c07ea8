// The widths of text in one font, for laying text out: from a memory device
// context of its own, so that measuring needs no window.
#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/wrapped_text.h"

namespace vcl {

class FontMeasure : public TextMeasure {
  public:
    explicit FontMeasure(HFONT font);

    const TEXTMETRICW& Metrics() const { return metrics_; }

    // Tabs stop every eight average characters from the start of the run,
    // as TabbedTextOut's do.
    void PrefixWidths(std::u16string_view run, std::vector<int>& widths) const override;

  private:
    UniqueMemoryDc dc_;
    SelectionScope selection_;
    TEXTMETRICW metrics_{};
    int tabWidth_ = 1;
};

}  // namespace vcl
