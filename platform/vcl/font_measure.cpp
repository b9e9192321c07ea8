/*
 * Measures text for layout with a memory device context that keeps the font selected for the
 * object's lifetime. For each UTF-16 unit of a run, PrefixWidths gives the x position of its end.
 * It measures tab-free segments with GetTextExtentExPointW and moves each tab to the next multiple
 * of tabWidth_.
 */
#include "platform/vcl/font_measure.h"

#include <algorithm>

namespace vcl {

FontMeasure::FontMeasure(HFONT font)
    : dc_(CreateCompatibleDC(nullptr)), selection_(dc_.get(), font) {
    GetTextMetricsW(dc_.get(), &metrics_);
    // Kept at least 1, since PrefixWidths divides by it.
    tabWidth_ = std::max(1, 8 * static_cast<int>(metrics_.tmAveCharWidth));
}

void FontMeasure::PrefixWidths(std::u16string_view run, std::vector<int>& widths) const {
    widths.resize(run.size());
    const auto* units = reinterpret_cast<const wchar_t*>(run.data());
    int x = 0;
    std::size_t segment = 0;
    // The loop also visits run.size(), so the last segment is measured there.
    for (std::size_t at = 0; at <= run.size(); ++at) {
        if (at < run.size() && run[at] != u'\t') {
            continue;
        }
        if (at > segment) {
            SIZE size{};
            GetTextExtentExPointW(dc_.get(), units + segment, static_cast<int>(at - segment), 0,
                                  nullptr, widths.data() + segment, &size);
            for (std::size_t i = segment; i < at; ++i) {
                widths[i] += x;
            }
            // The next segment and tab start from the end of this one.
            x = widths[at - 1];
        }
        if (at < run.size()) {
            // A tab always advances: with tabWidth_ 40, x = 25 goes to 40, and x = 40 goes to 80.
            x = (x / tabWidth_ + 1) * tabWidth_;
            widths[at] = x;
        }
        segment = at + 1;
    }
}

}  // namespace vcl
