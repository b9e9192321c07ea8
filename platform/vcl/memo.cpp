#include "platform/vcl/memo.h"

#include <string>

#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_hooks.h"
#include "platform/vcl/win_text.h"

namespace vcl {

TMemo::TMemo(TWinControl* parent) : TWinControl(parent) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds({0, 0, 185, 89});
    CreateHandle({L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                  WS_EX_CLIENTEDGE});
    // EM_SETLIMITTEXT 0: a multi-line edit then takes as much text as memory
    // allows, instead of stopping at its default of about 32 K characters.
    SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
}

namespace {

// The outer space and the inner raised edge, one pixel each.
constexpr int kTileBevelWidth = 2;

}  // namespace

void TMemo::SetBevelKind(TBevelKind kind) {
    bevelKind_ = kind;
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The stock frame painting puts the client edge at the window's outer edge;
// the bevel takes that place and the client edge is drawn again inside it.
void TMemo::PaintBevel() {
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
    OffsetRect(&frame, -frame.left, -frame.top);
    FrameRect(dc.Dc(), &frame, GetSysColorBrush(COLOR_BTNFACE));
    InflateRect(&frame, -1, -1);
    DrawEdge(dc.Dc(), &frame, BDR_RAISEDINNER, BF_RECT);
    InflateRect(&frame, -1, -1);
    DrawEdge(dc.Dc(), &frame, EDGE_SUNKEN, BF_RECT);
}

void TMemo::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_CHAR:
            // Tab moves the focus; it is never text here, however it arrives.
            if (message.WParam == u'\t') {
                message.Result = 0;
                return;
            }
            break;
        case WM_NCCALCSIZE:
            if (bevelKind_ == TBevelKind::bkTile) {
                // lParam: the proposed window rectangle first, in either form of the message.
                auto* proposed = reinterpret_cast<RECT*>(message.LParam);
                InflateRect(proposed, -kTileBevelWidth, -kTileBevelWidth);
            }
            break;
        case WM_NCPAINT:
            if (bevelKind_ == TBevelKind::bkTile) {
                // The bevel covers the whole ring, the client edge included.
                message.Result = DefaultHandler(message);
                PaintBevel();
                return;
            }
            break;
        default:
            break;
    }
    TWinControl::WndProc(message);
}

// The last line begins at the end of the text exactly when the text ends with
// a line break (or is empty): a wrap never leaves an empty last line. The
// control's own buffer (EM_GETHANDLE) shows the last two characters at once;
// EM_LINEINDEX of the last line, the way without it, walks every line.
bool TMemoLines::EndsOnFreshLine() const {
    HWND window = memo_.Handle();
    const int length = GetWindowTextLengthW(window);
    if (length == 0) {
        return true;
    }
    auto* buffer = reinterpret_cast<HLOCAL>(SendMessageW(window, EM_GETHANDLE, 0, 0));
    if (const auto* text =
            buffer != nullptr ? static_cast<const wchar_t*>(LocalLock(buffer)) : nullptr) {
        const bool fresh = length >= 2 && text[length - 2] == L'\r' && text[length - 1] == L'\n';
        LocalUnlock(buffer);
        return fresh;
    }
    const LRESULT lastLine = SendMessageW(window, EM_GETLINECOUNT, 0, 0) - 1;
    return SendMessageW(window, EM_LINEINDEX, static_cast<WPARAM>(lastLine), 0) == length;
}

void TMemoLines::Add(std::u16string_view line) {
    HWND window = memo_.Handle();
    if (window == nullptr) {
        return;
    }
    std::wstring addition;
    addition.reserve(line.size() + 4);
    if (!EndsOnFreshLine()) {
        addition += L"\r\n";
    }
    addition += ToWide(line);
    addition += L"\r\n";
    // EM_SETSEL to the end, then EM_REPLACESEL (wParam FALSE: no undo): the
    // control inserts only the new text, whatever the length of the old.
    const LRESULT length = GetWindowTextLengthW(window);
    SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(addition.c_str()));
}

void TMemoLines::Clear() {
    memo_.SetText(u"");
}

int TMemoLines::Count() const {
    HWND window = memo_.Handle();
    if (window == nullptr || GetWindowTextLengthW(window) == 0) {
        return 0;
    }
    // The empty line after a final line break is where the next line goes, not a line.
    const int shown = static_cast<int>(SendMessageW(window, EM_GETLINECOUNT, 0, 0));
    return EndsOnFreshLine() ? shown - 1 : shown;
}

}  // namespace vcl
