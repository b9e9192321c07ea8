#include "platform/vcl/group_box.h"

#include <string>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_hooks.h"
#include "platform/vcl/win_text.h"

namespace vcl {

TGroupBox::TGroupBox(TWinControl* parent) : TWinControl(parent) {
    SetBounds({0, 0, 185, 105});
    CreateHandle({nullptr, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT});
}

// The frame's top runs through the middle of the caption's line, with or
// without a caption, so that the frame sits alike in both cases. The caption
// takes the colours of a reflected WM_CTLCOLORSTATIC.
void TGroupBox::Paint(HDC dc) {
    const SelectionScope font(dc, Font.Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const SIZE client = ClientSize();
    RECT frame{0, metrics.tmHeight / 2 - 1, client.cx, client.cy};
    if (const TStyleHooks* style = InstalledStyleHooks()) {
        style->paintGroupFrame(dc, frame);
    } else {
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }
    const std::wstring caption = ToWide(Caption());
    if (!caption.empty()) {
        ControlColor(dc);
        SetBkMode(dc, OPAQUE);
        TextOutW(dc, 8, 0, caption.c_str(), static_cast<int>(caption.size()));
    }
}

void TGroupBox::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_ERASEBKGND:
            EraseBackground(reinterpret_cast<HDC>(message.WParam));
            message.Result = 1;
            return;
        case WM_PAINT: {
            const PaintScope paint(Handle());
            Paint(paint.Dc());
            message.Result = 0;
            return;
        }
        default:
            break;
    }
    TWinControl::WndProc(message);
}

}  // namespace vcl
