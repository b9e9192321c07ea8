// What the memo shows: the metrics of its font and size, the lines in view,
// the caret, the scroll bar and the bevel.
#include <algorithm>
#include <vector>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/memo.h"
#include "platform/vcl/style_hooks.h"

namespace vcl {

namespace {

// The system's edit field keeps a margin on either side that depends on
// the font (and on the version of the system); asking one for it gives the
// text the place it has in every other edit field.
POINT SystemEditMargins(HFONT font, SIZE client) {
    // Creates a hidden message-only EDIT window with the memo's client edge. It is 4 pixels larger
    // than the client, so its own client area inside the 2-pixel edge on each side matches the
    // memo's.
    HWND probe =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", ES_MULTILINE, 0, 0, client.cx + 4,
                        client.cy + 4, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) {
        // Without a probe window, both margins are taken as zero.
        return {};
    }
    // Margins depend on the font, so it is set first. EM_GETMARGINS packs the left margin in the
    // low word and the right in the high word, returned here as x and y.
    SendMessageW(probe, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    const auto margins = static_cast<DWORD>(SendMessageW(probe, EM_GETMARGINS, 0, 0));
    DestroyWindow(probe);
    return {LOWORD(margins), HIWORD(margins)};
}

HFONT FontOrSystem(HFONT font) {
    // Without a font of its own, the memo both measures and draws with the stock system font.
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int CaretWidth() {
    // The user's caret width, at least 1 pixel. If the query fails, the initial 1 stands.
    DWORD width = 1;
    SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0);
    return std::max<int>(1, static_cast<int>(width));
}

bool SameScroll(const SCROLLINFO& a, const SCROLLINFO& b) {
    // Compares only the three fields UpdateScrollBar sets, so other members never force a repeated
    // SetScrollInfo.
    return a.nMax == b.nMax && a.nPage == b.nPage && a.nPos == b.nPos;
}

}  // namespace

FontMeasure& TMemo::FontMeasureOfWindow() {
    // Created on first use from the effective font, then kept for later calls.
    if (!measure_) {
        measure_ = std::make_unique<FontMeasure>(FontOrSystem(font_));
    }
    return *measure_;
}

const TextMeasure& TMemo::Measure() {
    // Called for its effects: it creates measure_ and lays the text out for the current width
    // before anything is measured.
    CurrentMetrics();
    return *measure_;
}

// As the system's edit field places its text: one pixel inside a client
// edge (on top and at the bottom only where a line still fits), its margins
// inside that, and as many whole lines as the height holds.
const TMemo::Metrics& TMemo::CurrentMetrics() {
    // The cached result stands until ForgetMetrics clears metricsKnown_.
    if (metricsKnown_) {
        return metrics_;
    }
    const FontMeasure& measure = FontMeasureOfWindow();
    RECT client{};
    GetClientRect(Handle(), &client);
    Metrics metrics;
    // Kept at least 1, so the divisions by lineHeight here and in LineAtY never divide by zero.
    metrics.lineHeight = std::max(1, static_cast<int>(measure.Metrics().tmHeight));
    RECT format = client;
    if ((GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0) {
        ++format.left;
        --format.right;
        // The top and bottom pixels are given up only when a line plus those 2 pixels fits. For
        // example, with 16-pixel lines a client 17 pixels high keeps its full height.
        if (format.bottom - format.top >= metrics.lineHeight + 2) {
            ++format.top;
            --format.bottom;
        }
    }
    // The probe window is created only when the effective font differs from the one the margins
    // were last taken for.
    if (marginsFont_ != FontOrSystem(font_)) {
        marginsFont_ = FontOrSystem(font_);
        margins_ = SystemEditMargins(marginsFont_, {client.right, client.bottom});
    }
    format.left += margins_.x;
    format.right -= margins_.y;
    const int averageWidth = static_cast<int>(measure.Metrics().tmAveCharWidth);
    // Keeps the format area at least one average character wide, even when the margins exceed the
    // width.
    format.right = std::max(format.right, format.left + averageWidth);
    // Only whole lines count: 98 pixels of 16-pixel lines give 6. The bottom is then cut to 96
    // pixels below the top, so no partial line shows.
    metrics.visibleLines =
        std::max(1, static_cast<int>(format.bottom - format.top) / metrics.lineHeight);
    format.bottom = std::min(format.top + metrics.visibleLines * metrics.lineHeight, client.bottom);
    metrics.format = format;
    metrics_ = metrics;
    metricsKnown_ = true;
    // A field no wider than a character does not wrap, as the system's does not.
    const int width = format.right - format.left;
    // When SetWidth returns false and the layout is marked stale, Relayout still runs. The stale
    // mark is cleared either way.
    if (!document_.SetWidth(width > averageWidth ? width : 0, measure) && layoutStale_) {
        document_.Relayout(measure);
    }
    layoutStale_ = false;
    // New metrics can leave fewer lines, so topLine_ is pulled back onto an existing line and the
    // scroll bar is marked for an update.
    topLine_ = std::clamp(topLine_, 0, std::max(0, document_.Lines().LineCount() - 1));
    scrollBarStale_ = true;
    return metrics_;
}

void TMemo::ForgetMetrics() {
    // Only marks the metrics old and repaints without erasing. They are recomputed by the next
    // call that needs them.
    metricsKnown_ = false;
    if (Handle() != nullptr) {
        InvalidateRect(Handle(), nullptr, FALSE);
    }
}

void TMemo::OnPaint() {
    // An empty memo skips the metrics, and with them the probe window and layout.
    if (!document_.Text().empty()) {
        CurrentMetrics();
    }
    // The scroll bar is brought up to date before the paint scope opens.
    if (scrollBarStale_) {
        UpdateScrollBar();
    }
    const PaintScope paint(Handle());
    if (paint.Dc() != nullptr) {
        PaintClientArea(paint.Dc(), paint.Area());
    }
}

// The background, then the lines in view that meet `area`.
void TMemo::PaintClientArea(HDC dc, const RECT& area) {
    HBRUSH background = ControlColor(dc);
    // When ControlColor yields no brush, the window colour is used. The whole update area is
    // filled, so the lines drawn afterwards only add text.
    FillRect(dc, &area, background != nullptr ? background : GetSysColorBrush(COLOR_WINDOW));
    if (document_.Text().empty()) {
        return;
    }
    const Metrics& metrics = CurrentMetrics();
    if (!IsWindowEnabled(Handle())) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    const SelectionScope font(dc, FontOrSystem(font_));
    // SaveDC and RestoreDC keep the clip to the format rectangle from outlasting this paint. The
    // clip keeps text out of the margins and the edge.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, metrics.format.left, metrics.format.top, metrics.format.right,
                      metrics.format.bottom);
    const int last = std::min(topLine_ + metrics.visibleLines, document_.Lines().LineCount() - 1);
    for (int line = topLine_; line <= last; ++line) {
        const int top = metrics.format.top + (line - topLine_) * metrics.lineHeight;
        // Lines outside the update area are skipped, so an invalidated strip repaints only the
        // lines crossing it.
        if (top < area.bottom && top + metrics.lineHeight > area.top) {
            PaintLine(dc, line, top);
        }
    }
    RestoreDC(dc, saved);
}

// The shown characters of one line, the selected ones (while the area has
// the focus) in the system's selection colours.
void TMemo::PaintLine(HDC dc, int line, int top) {
    const WrappedText& lines = document_.Lines();
    const int start = lines.LineStart(line);
    const int end = lines.LineEnd(line);
    // An empty line draws nothing, not even a selection highlight.
    if (end <= start) {
        return;
    }
    const std::u16string_view shown =
        std::u16string_view(document_.Text())
            .substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    std::vector<int> widths;
    // widths[i] is the width of the first i+1 units, as xBefore reads it. Each run is placed by
    // its prefix width from the line's left.
    measure_->PrefixWidths(shown, widths);
    const int left = metrics_.format.left;
    const auto xBefore = [&](std::size_t at) { return at == 0 ? 0 : widths[at - 1]; };
    // Draws the units of [from, to) in pieces split at tabs, skipping the tabs themselves, so a
    // tab's width comes from the measure. For "ab\tc" it draws "ab" at 0 and "c" at the width of
    // the first three units.
    const auto drawRun = [&](std::size_t from, std::size_t to) {
        std::size_t segment = from;
        for (std::size_t at = from; at <= to; ++at) {
            if (at < to && shown[at] != u'\t') {
                continue;
            }
            if (at > segment) {
                ExtTextOutW(dc, left + xBefore(segment), top, 0, nullptr,
                            reinterpret_cast<const wchar_t*>(shown.data()) + segment,
                            static_cast<UINT>(at - segment), nullptr);
            }
            segment = at + 1;
        }
    };
    std::size_t selectedFrom = 0;
    std::size_t selectedTo = 0;
    // The selection is clamped to this line and made relative to its start. Without focus both
    // bounds stay 0: the first two runs draw nothing and the last draws the whole line.
    if (Focused() && document_.HasSelection()) {
        selectedFrom =
            static_cast<std::size_t>(std::clamp(document_.SelectionStart(), start, end) - start);
        selectedTo =
            static_cast<std::size_t>(std::clamp(document_.SelectionEnd(), start, end) - start);
    }
    drawRun(0, selectedFrom);
    if (selectedTo > selectedFrom) {
        // The band is filled first, then the text is drawn transparent over it in the highlight
        // text colour. Both DC settings are restored before the rest of the line is drawn.
        const RECT band{left + xBefore(selectedFrom), top, left + xBefore(selectedTo),
                        top + metrics_.lineHeight};
        FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        const COLORREF text = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        const int mode = SetBkMode(dc, TRANSPARENT);
        drawRun(selectedFrom, selectedTo);
        SetBkMode(dc, mode);
        SetTextColor(dc, text);
    }
    drawRun(std::max(selectedFrom, selectedTo), shown.size());
}

void TMemo::SetBevelKind(TBevelKind kind) {
    bevelKind_ = kind;
    // SWP_FRAMECHANGED makes the system recompute and redraw the non-client frame, where the bevel
    // is, without moving, sizing or activating the window.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The stock frame painting puts the client edge at the window's outer edge;
// the bevel takes that place and the client edge is drawn again inside it.
void TMemo::PaintBevel() {
    // Installed style hooks paint the frame instead, given the tile bevel width and the focus
    // state.
    if (const TStyleHooks* style = InstalledStyleHooks()) {
        style->paintBeveledEdge(Handle(), kTileBevelWidth, Focused());
        return;
    }
    const WindowDcScope dc(Handle());
    if (dc.Dc() == nullptr) {
        return;
    }
    RECT frame{};
    GetWindowRect(Handle(), &frame);
    // A window DC draws in window coordinates, so the rectangle is moved to 0,0. From the outside
    // in: a 1-pixel button-face frame, a raised inner edge, then a 2-pixel sunken edge.
    OffsetRect(&frame, -frame.left, -frame.top);
    FrameRect(dc.Dc(), &frame, GetSysColorBrush(COLOR_BTNFACE));
    InflateRect(&frame, -1, -1);
    DrawEdge(dc.Dc(), &frame, BDR_RAISEDINNER, BF_RECT);
    InflateRect(&frame, -1, -1);
    DrawEdge(dc.Dc(), &frame, EDGE_SUNKEN, BF_RECT);
}

int TMemo::CaretLine() {
    const WrappedText& lines = document_.Lines();
    const int caret = document_.Caret();
    const int line = lines.LineOfOffset(caret);
    // An offset can be both the end of a wrapped line and the start of the next; the after-wrap
    // flag picks the earlier line. For example, with a wrap at offset 40, caret 40 with the flag
    // set is on the first line, and without it on the second.
    if (document_.CaretAfterWrap() && line > 0 && caret == lines.LineStart(line) &&
        lines.IsWrapped(line - 1)) {
        return line - 1;
    }
    return line;
}

POINT TMemo::CaretPoint() {
    const Metrics& metrics = CurrentMetrics();
    const int line = CaretLine();
    const int x = document_.Lines().XOfOffset(line, document_.Caret(), *measure_);
    // x is capped at the format area's right, so a caret after a line that fills the width stays
    // inside. y falls outside the view when the caret's line is scrolled away.
    return {std::min(metrics.format.left + x, metrics.format.right),
            metrics.format.top + (line - topLine_) * metrics.lineHeight};
}

POINT TMemo::PointOfOffset(int offset) {
    const Metrics& metrics = CurrentMetrics();
    // Unlike CaretPoint, an offset at a wrap is placed at the start of the following line, and x
    // is not capped.
    const int line = document_.Lines().LineOfOffset(offset);
    return {metrics.format.left + document_.Lines().XOfOffset(line, offset, *measure_),
            metrics.format.top + (line - topLine_) * metrics.lineHeight};
}

void TMemo::UpdateCaret() {
    // The caret is moved only while the memo is focused, since the system caret belongs to the
    // focused window.
    if (Focused() && Handle() != nullptr) {
        const POINT place = CaretPoint();
        SetCaretPos(place.x, place.y);
    }
}

void TMemo::ShowCaretHere() {
    // The caret is one line tall and as wide as the user's caret width. It is placed before
    // ShowCaret, so it first appears at the caret.
    CreateCaret(Handle(), nullptr, CaretWidth(), CurrentMetrics().lineHeight);
    UpdateCaret();
    ShowCaret(Handle());
}

void TMemo::ScrollCaretIntoView() {
    const int visible = CurrentMetrics().visibleLines;
    const int line = CaretLine();
    int top = topLine_;
    if (line < top) {
        top = line;
    } else if (line >= top + visible) {
        top = line - visible + 1;
    }
    ScrollTo(top);
}

// The view never scrolls past a full last page.
void TMemo::ScrollTo(int topLine) {
    const int visible = CurrentMetrics().visibleLines;
    // With 30 lines and 10 visible, tops run from 0 to 20. With fewer lines than fit, the top
    // stays 0.
    topLine = std::clamp(topLine, 0, std::max(0, document_.Lines().LineCount() - visible));
    // An unchanged top returns early, so repeated calls neither repaint nor touch the scroll bar.
    if (topLine == topLine_) {
        return;
    }
    topLine_ = topLine;
    scrollBarStale_ = true;
    // Every line and the caret change place, so the whole client area is repainted and the caret
    // moved.
    InvalidateRect(Handle(), nullptr, FALSE);
    UpdateCaret();
}

// Disabled, not hidden, while everything fits, as the system's field shows it.
void TMemo::UpdateScrollBar() {
    scrollBarStale_ = false;
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_PAGE | SIF_POS | SIF_RANGE | SIF_DISABLENOSCROLL;
    // nMax is the last line index and nPage the lines in view, so the thumb spans the visible
    // share. Before the metrics are known, a page of 1 is assumed.
    scroll.nMax = document_.Lines().LineCount() - 1;
    scroll.nPage = static_cast<UINT>(metricsKnown_ ? metrics_.visibleLines : 1);
    scroll.nPos = topLine_;
    // A zero cbSize means nothing has been sent yet. Otherwise an unchanged state is not sent
    // again.
    if (shownScroll_.cbSize != 0 && SameScroll(scroll, shownScroll_)) {
        return;
    }
    shownScroll_ = scroll;
    SetScrollInfo(Handle(), SB_VERT, &scroll, TRUE);
}

void TMemo::OnVerticalScroll(WORD action) {
    const int visible = CurrentMetrics().visibleLines;
    switch (action) {
        case SB_LINEUP:
            ScrollTo(topLine_ - 1);
            break;
        case SB_LINEDOWN:
            ScrollTo(topLine_ + 1);
            break;
        case SB_PAGEUP:
            ScrollTo(topLine_ - visible);
            break;
        case SB_PAGEDOWN:
            ScrollTo(topLine_ + visible);
            break;
        case SB_TOP:
            ScrollTo(0);
            break;
        case SB_BOTTOM:
            // LineCount is beyond any valid top; ScrollTo clamps it to the top of the last full
            // page.
            ScrollTo(document_.Lines().LineCount());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The 32-bit place; the message itself carries only 16 bits of it.
            SCROLLINFO scroll{};
            scroll.cbSize = sizeof scroll;
            scroll.fMask = SIF_TRACKPOS;
            if (GetScrollInfo(Handle(), SB_VERT, &scroll)) {
                ScrollTo(scroll.nTrackPos);
            }
            break;
        }
        default:
            break;
    }
}

void TMemo::OnMouseWheel(short delta) {
    // Deltas smaller than WHEEL_DELTA are summed until they make a full notch: two deltas of 60
    // make one notch and leave 0. The remainder keeps its sign, since C++ division truncates
    // toward zero.
    wheelRemainder_ += delta;
    const int notches = wheelRemainder_ / WHEEL_DELTA;
    wheelRemainder_ %= WHEEL_DELTA;
    if (notches == 0) {
        return;
    }
    UINT lines = 3;
    // Lines per notch come from the user's setting, with 3 kept if the query fails, and
    // WHEEL_PAGESCROLL means a page. A positive delta scrolls toward the top.
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const int step =
        lines == WHEEL_PAGESCROLL ? CurrentMetrics().visibleLines : static_cast<int>(lines);
    ScrollTo(topLine_ - notches * step);
}

int TMemo::LineAtY(int y) {
    const Metrics& metrics = CurrentMetrics();
    const int below = y - metrics.format.top;
    // Rounded down, above the text too.
    const int rows = below >= 0 ? below / metrics.lineHeight
                                : -((-below + metrics.lineHeight - 1) / metrics.lineHeight);
    // With 16-pixel lines, 1 pixel above the text gives row -1 and 17 pixels above gives -2. The
    // result is then held to an existing line.
    return std::clamp(topLine_ + rows, 0, document_.Lines().LineCount() - 1);
}

int TMemo::OffsetAtPoint(POINT point, bool* afterWrap) {
    const int line = LineAtY(point.y);
    // x is measured from the format area's left, where the text starts.
    return OffsetOnLine(line, point.x - CurrentMetrics().format.left, afterWrap);
}

// Past the end of a wrapped line the caret stays on it, not at the start of the next.
int TMemo::OffsetOnLine(int line, int x, bool* afterWrap) {
    const WrappedText& lines = document_.Lines();
    const int offset = lines.OffsetAtX(line, x, Measure());
    *afterWrap = offset == lines.LineEnd(line) && lines.IsWrapped(line);
    return offset;
}

}  // namespace vcl
