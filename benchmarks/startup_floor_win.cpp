// The floor of the program's start-up: the least that any program must pay
// before its first painted window when it carries what Vantelle.exe carries,
// written on the bare Win32 API. The program's manifest and icon, COM on the
// thread, version 6 of the common controls, the main window's frame and
// client size, and its sixteen child windows as stock controls of the same
// kinds, places and sizes (96 DPI), with the same fonts, captions and list
// entries: a status bar, five push buttons (one hidden), two edits (one
// hidden), two drop-down lists of the 24 currencies, a multi-line edit where
// the results area is, a label, a group box, and a tab control in button
// mode with its two pages. No form library, no style.
#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <string_view>

#include "conversion/currency_catalogue.h"
#include "settings.h"
#include "version.h"

namespace {

constexpr wchar_t kWindowClass[] = L"StartupFloor";
constexpr wchar_t kPageClass[] = L"StartupFloorPage";
constexpr DWORD kFrameStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFrameExStyle = WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
constexpr int kClientWidth = 463;
constexpr int kClientHeight = 397;

struct Place {
    int left;
    int top;
    int width;
    int height;
};

HFONT MakeFont(int height) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfCharSet = ANSI_CHARSET;
    lstrcpynW(font.lfFaceName, L"微软雅黑", LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

HWND MakeChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style,
               DWORD exStyle, Place place, HFONT font) {
    HWND child = CreateWindowExW(exStyle, className, text, WS_CHILD | style, place.left, place.top,
                                 place.width, place.height, parent, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (child != nullptr && font != nullptr) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return child;
}

HWND MakeButton(HWND parent, const wchar_t* caption, Place place, HFONT font, bool visible) {
    return MakeChild(parent, L"BUTTON", caption,
                     WS_TABSTOP | BS_PUSHBUTTON | (visible ? WS_VISIBLE : 0), 0, place, font);
}

void MakeCurrencyList(HWND parent, Place place, HFONT font, size_t selected) {
    HWND list = MakeChild(parent, L"COMBOBOX", L"",
                          WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, place, font);
    for (std::u16string_view entry : conversion::kCurrencyCatalogue) {
        const std::wstring text = Wide(entry);
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(list, CB_SETCURSEL, selected, 0);
}

void AddTab(HWND tabs, int index, const wchar_t* caption) {
    std::wstring text(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&item));
}

// The main window's children, in the order the program makes them.
void MakeChildren(HWND window) {
    static const HFONT windowFont = MakeFont(-13);
    static const HFONT resultsFont = MakeFont(-16);
    HWND status = MakeChild(window, STATUSCLASSNAMEW, L"",
                            WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0,
                            {0, 378, 463, 19}, nullptr);
    int lastPart = -1;
    SendMessageW(status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&lastPart));
    MakeButton(window, L"退出", {370, 347, 75, 25}, windowFont, true);
    MakeButton(window, L"软件更新", {277, 347, 75, 25}, windowFont, true);

    HWND tabs = MakeChild(window, WC_TABCONTROLW, L"",
                          WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | TCS_BUTTONS,
                          WS_EX_CONTROLPARENT, {0, 0, 463, 345}, windowFont);
    AddTab(tabs, 0, L"Vantelle");
    AddTab(tabs, 1, L"关于");
    const Place pagePlace{4, 33, 455, 308};
    // Not clipping their children: the stock group box leaves its inside
    // to its parent's background.
    HWND conversionPage = MakeChild(tabs, kPageClass, L"", WS_VISIBLE | WS_CLIPSIBLINGS,
                                    WS_EX_CONTROLPARENT, pagePlace, nullptr);
    HWND aboutPage =
        MakeChild(tabs, kPageClass, L"", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, pagePlace, nullptr);

    MakeChild(window, L"EDIT", Wide(VantelleVersion).c_str(), WS_TABSTOP | ES_AUTOHSCROLL,
              WS_EX_CLIENTEDGE, {150, 347, 121, 27}, windowFont);

    // The group box frames the conversion page's controls, which are the
    // page's children at the same places.
    MakeChild(conversionPage, L"BUTTON", L"", WS_VISIBLE | BS_GROUPBOX, 0, {0, 0, 455, 308},
              windowFont);
    MakeCurrencyList(conversionPage, {16, 17, 146, 27}, windowFont, conversion::kDefaultFromIndex);
    MakeChild(conversionPage, L"EDIT", L"100", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
              WS_EX_CLIENTEDGE, {168, 17, 57, 27}, windowFont);
    MakeCurrencyList(conversionPage, {231, 17, 146, 27}, windowFont, conversion::kDefaultToIndex);
    MakeButton(conversionPage, L"兑换", {383, 16, 58, 29}, windowFont, true);
    MakeChild(conversionPage, L"EDIT", L"",
              WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
              WS_EX_CLIENTEDGE, {16, 51, 425, 214}, resultsFont);
    MakeButton(conversionPage, L"清空", {16, 271, 59, 25}, windowFont, true);
    MakeButton(conversionPage, L"本机IP", {91, 271, 58, 25}, windowFont, false);

    const std::wstring site = L"http://" + Wide(UpdatePageHost) + L"/";
    MakeChild(aboutPage, L"STATIC", site.c_str(), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
              {172, 112, 95, 19}, windowFont);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            MakeChildren(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The pages are plain windows of the button face; only the main window ends the program.
LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HICON icon = LoadIconW(instance, L"MAINICON");
    if (!RegisterWindowClass(instance, kWindowClass, WindowProcedure, icon) ||
        !RegisterWindowClass(instance, kPageClass, PageProcedure, nullptr)) {
        return 1;
    }
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kFrameStyle, FALSE, kFrameExStyle);
    const std::wstring title = L"Vantelle" + Wide(VantelleVersion);
    HWND window = CreateWindowExW(kFrameExStyle, kWindowClass, title.c_str(), kFrameStyle,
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
    CoUninitialize();
    return 0;
}
