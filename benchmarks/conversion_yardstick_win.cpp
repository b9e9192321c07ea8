// The yardstick of the window's cost per conversion: the barest Win32
// program that does what the main window's convert command does. A button
// "兑换" whose click runs the same blocking query against the build's
// conversion service, appends the two result texts with EM_SETSEL and
// EM_REPLACESEL to a plain multi-line edit in the results area's font, and
// puts the date into a plain status bar. No form library, no style; the
// window has the main window's client size, so both paint the same area.
#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include <string>

#include "conversion/conversion_query.h"
#include "settings.h"

namespace {

constexpr int kButtonId = 1;
constexpr int kClientWidth = 463;
constexpr int kClientHeight = 397;
constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

HWND resultsArea = nullptr;
HWND statusBar = nullptr;

// EM_SETSEL to the end, then EM_REPLACESEL without undo: only the new text.
void Append(const std::u16string& text) {
    const std::wstring line = std::wstring(text.begin(), text.end()) + L"\r\n";
    const LRESULT length = GetWindowTextLengthW(resultsArea);
    SendMessageW(resultsArea, EM_SETSEL, static_cast<WPARAM>(length), length);
    SendMessageW(resultsArea, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
}

void Convert() {
    const auto outcome =
        conversion::QueryConversion(u"人民币 CNY", u"美元 USD", u"100", ConversionServiceHost);
    if (!outcome) {
        return;
    }
    const std::wstring date(outcome->DateText.begin(), outcome->DateText.end());
    SendMessageW(statusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(date.c_str()));
    Append(outcome->ResultText);
    Append(std::u16string(conversion::kResultSeparator));
}

HFONT MakeFont(int height) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfCharSet = ANSI_CHARSET;
    lstrcpynW(font.lfFaceName, L"微软雅黑", LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void CreateChildren(HWND window) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    static const HFONT windowFont = MakeFont(-13);
    static const HFONT resultsFont = MakeFont(-16);
    HWND button = CreateWindowExW(
        0, L"BUTTON", L"兑换", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 387, 41, 58, 29, window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont), FALSE);
    resultsArea = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 20, 76,
        425, 214, window, nullptr, instance, nullptr);
    SendMessageW(resultsArea, WM_SETFONT, reinterpret_cast<WPARAM>(resultsFont), FALSE);
    SendMessageW(resultsArea, EM_SETLIMITTEXT, 0, 0);
    statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window,
                                nullptr, instance, nullptr);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateChildren(window);
            return 0;
        case WM_SIZE:
            SendMessageW(statusBar, WM_SIZE, 0, 0);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED) {
                Convert();
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"ConversionYardstick";
    if (RegisterClassExW(&windowClass) == 0) {
        return 1;
    }
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kFrameStyle, FALSE, 0);
    HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Conversion yardstick", kFrameStyle,
                        CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
