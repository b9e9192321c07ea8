// What the window looks like right after start, read back from the windows
// themselves: places and sizes, captions, styles and fonts.
#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/vcl/gdi_handles.h"
#include "tests/ui/main_window_fixture.h"

namespace ui_testing {
namespace {

// One row of the position table: a name for failure messages, the component's window, and the
// rectangle it must fill.
struct ExpectedBounds {
    const char* name;
    HWND window;
    RECT bounds;  // left, top, right, bottom in the parent's client area
};

// Turns a layout's left, top, width and height into edges; e.g. Rect(370, 347, 75, 25) gives right
// 445 and bottom 372.
RECT Rect(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// Reads the description of the font the control draws with, through the handle that WM_GETFONT
// returns.
LOGFONTW FontOf(HWND window) {
    LOGFONTW font{};
    auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    GetObjectW(handle, sizeof(font), &font);
    return font;
}

// wchar_t and char16_t are both UTF-16 code units on Windows, so copying them one by one keeps the
// text unchanged.
std::u16string FaceOf(const LOGFONTW& font) {
    const std::wstring face(font.lfFaceName);
    return std::u16string(face.begin(), face.end());
}

// Reads the caption of the tab at index into a 64-character local buffer, then converts it the
// same way FaceOf does.
std::u16string TabCaption(HWND tabs, int index) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    const std::wstring caption(text);
    return std::u16string(caption.begin(), caption.end());
}

// Each component is measured inside its own parent, so the controls of the first page are checked
// against GroupBox2's corner and not the form's.
TEST_F(MainWindowTest, ComponentsSitWhereTheLayoutPutsThem) {
    const std::vector<ExpectedBounds> table = {
        {"StatusBar1", form->StatusBar1->Handle(), Rect(0, 378, 463, 19)},
        {"Button1", form->Button1->Handle(), Rect(370, 347, 75, 25)},
        {"Button2", form->Button2->Handle(), Rect(277, 347, 75, 25)},
        {"PageControl1", form->PageControl1->Handle(), Rect(0, 0, 463, 345)},
        {"Edit_SoftVer", form->Edit_SoftVer->Handle(), Rect(150, 347, 121, 27)},
        {"GroupBox2", form->GroupBox2->Handle(), Rect(0, 0, 455, 308)},
        {"fromCurrency", form->fromCurrency->Handle(), Rect(16, 17, 146, 27)},
        {"JinEr", form->JinEr->Handle(), Rect(168, 17, 57, 27)},
        {"toCurrency", form->toCurrency->Handle(), Rect(231, 17, 146, 27)},
        {"Button3", form->Button3->Handle(), Rect(383, 16, 58, 29)},
        {"Memo1", form->Memo1->Handle(), Rect(16, 51, 425, 214)},
        {"Button4", form->Button4->Handle(), Rect(16, 271, 59, 25)},
        {"Button5", form->Button5->Handle(), Rect(91, 271, 58, 25)},
    };
    // Each edge is checked on its own so that a failure names both the edge and the component.
    for (const auto& [name, window, expected] : table) {
        const RECT actual = BoundsInParent(window);
        EXPECT_EQ(actual.left, expected.left) << name;
        EXPECT_EQ(actual.top, expected.top) << name;
        EXPECT_EQ(actual.right, expected.right) << name;
        EXPECT_EQ(actual.bottom, expected.bottom) << name;
    }
    // The client area must be 463 by 397, exactly where the status bar ends: top 378 plus height
    // 19 is 397.
    RECT client{};
    GetClientRect(form->Handle(), &client);
    EXPECT_EQ(client.right, 463);
    EXPECT_EQ(client.bottom, 397);
    // The label keeps its place; its size follows its text.
    const RECT label = BoundsInParent(form->Label1->Handle());
    EXPECT_EQ(label.left, 172);
    EXPECT_EQ(label.top, 112);
}

// WS_CAPTION is made of two bits, border and dialog frame, so the test masks both and compares
// them instead of testing for nonzero; the window must also have no owner.
TEST_F(MainWindowTest, WindowIsFixedSizeWithSystemMenuAndMinimizeOnly) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form->Handle(), GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, DWORD{WS_CAPTION});
    EXPECT_NE(style & WS_SYSMENU, 0u);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0u);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(style & WS_THICKFRAME, 0u);
    EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), nullptr);

    RECT frame{};
    GetWindowRect(form->Handle(), &frame);
    // The centre of the outer frame must lie within one pixel of the screen's centre, since
    // halving integers can land one pixel off.
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

TEST_F(MainWindowTest, CaptionsAndContentAtStart) {
    EXPECT_EQ(WindowText(form->Handle()), u"Vantelle1.01.20150422");
    EXPECT_EQ(TabCaption(form->PageControl1->Handle(), 0), u"Vantelle");
    EXPECT_EQ(TabCaption(form->PageControl1->Handle(), 1), u"关于");
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(WindowText(form->Button1->Handle()), u"退出");
    EXPECT_EQ(WindowText(form->Button2->Handle()), u"软件更新");
    EXPECT_EQ(WindowText(form->Button3->Handle()), u"兑换");
    EXPECT_EQ(WindowText(form->Button4->Handle()), u"清空");
    EXPECT_EQ(WindowText(form->Button5->Handle()), u"本机IP");
    EXPECT_EQ(WindowText(form->Edit_SoftVer->Handle()), u"1.01.20150422");
    EXPECT_EQ(WindowText(form->JinEr->Handle()), u"100");
    // The label's address is built from the shared host constant rather than written out here.
    EXPECT_EQ(WindowText(form->Label1->Handle()),
              u"http://" + std::u16string(UpdatePageHost) + u"/");
    EXPECT_EQ(MemoText(), u"");
    EXPECT_EQ(StatusText(), u"");
    EXPECT_EQ(SoftName, u"Quorrel");
    EXPECT_EQ(SoftTitle, u"Vantelle");

    // Both lists hold the same 24 entries, but their selections at start differ; index 23 is the
    // last entry.
    for (HWND list : {form->fromCurrency->Handle(), form->toCurrency->Handle()}) {
        EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 24);
    }
    EXPECT_EQ(form->fromCurrency->Text(), u"人民币 CNY");
    EXPECT_EQ(form->toCurrency->Text(), u"美元 USD");
    EXPECT_EQ(form->toCurrency->Items[23], u"巴基斯坦卢比 PKR");
}

// CWP_SKIPINVISIBLE skips hidden children, so the point at the hidden button's centre must not
// resolve to the button itself.
TEST_F(MainWindowTest, HiddenComponentsAndTheOtherPageAreNotShown) {
    EXPECT_FALSE(IsWindowVisible(form->Button5->Handle()));
    EXPECT_FALSE(IsWindowVisible(form->Edit_SoftVer->Handle()));
    EXPECT_FALSE(IsWindowVisible(form->TabSheet2->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->TabSheet1->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->Memo1->Handle()));
    // The hidden button cannot be hit by the mouse either.
    const RECT button = BoundsInParent(form->Button5->Handle());
    POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    EXPECT_NE(ChildWindowFromPointEx(form->GroupBox2->Handle(), middle, CWP_SKIPINVISIBLE),
              form->Button5->Handle());
}

TEST_F(MainWindowTest, ControlStylesFollowTheLayout) {
    const auto style = [](HWND window) {
        return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    };
    EXPECT_NE(style(form->PageControl1->Handle()) & TCS_BUTTONS, 0u);
    EXPECT_EQ(style(form->StatusBar1->Handle()) & SBARS_SIZEGRIP, 0u);
    // A combo box's type sits in the two lowest style bits, so masking with 3 tells a drop-down
    // list apart from a simple or drop-down combo.
    EXPECT_EQ(style(form->fromCurrency->Handle()) & 0x3u, DWORD{CBS_DROPDOWNLIST});
    EXPECT_EQ(style(form->toCurrency->Handle()) & 0x3u, DWORD{CBS_DROPDOWNLIST});
    // Without CBS_SORT the entries keep the order they were added in.
    EXPECT_EQ(style(form->toCurrency->Handle()) & CBS_SORT, 0u);
    const DWORD memo = style(form->Memo1->Handle());
    EXPECT_NE(memo & ES_MULTILINE, 0u);
    EXPECT_NE(memo & WS_VSCROLL, 0u);
    EXPECT_EQ(memo & WS_HSCROLL, 0u);
    EXPECT_EQ(memo & ES_AUTOHSCROLL, 0u);  // long lines wrap
    EXPECT_NE(memo & ES_WANTRETURN, 0u);
    EXPECT_EQ(memo & ES_READONLY, 0u);

    // One panel, reaching to the right end of the bar.
    int edges[4] = {};
    // SB_GETPARTS returns the number of parts and fills in up to 4 right edges; a right edge of -1
    // means the part reaches the bar's right end.
    EXPECT_EQ(
        SendMessageW(form->StatusBar1->Handle(), SB_GETPARTS, 4, reinterpret_cast<LPARAM>(edges)),
        1);
    EXPECT_EQ(edges[0], -1);
}

// A negative lfHeight is the character height in pixels without internal leading: -13 for these
// controls and -16 for the memo; the weight check lets through 0, the default, as well as
// FW_NORMAL.
TEST_F(MainWindowTest, FontsOfTheControls) {
    for (HWND window : {form->Button1->Handle(), form->Button3->Handle(), form->JinEr->Handle(),
                        form->fromCurrency->Handle(), form->toCurrency->Handle(),
                        form->Label1->Handle(), form->PageControl1->Handle()}) {
        const LOGFONTW font = FontOf(window);
        EXPECT_EQ(FaceOf(font), u"微软雅黑") << NameOf(window);
        EXPECT_EQ(font.lfHeight, -13) << NameOf(window);
        EXPECT_EQ(font.lfCharSet, ANSI_CHARSET) << NameOf(window);
        EXPECT_LE(font.lfWeight, FW_NORMAL) << NameOf(window);
    }
    const LOGFONTW memo = FontOf(form->Memo1->Handle());
    EXPECT_EQ(FaceOf(memo), u"微软雅黑");
    EXPECT_EQ(memo.lfHeight, -16);

    // The status bar keeps the system's status font, so its face and height are compared with the
    // current non-client metrics rather than with fixed values.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    const LOGFONTW status = FontOf(form->StatusBar1->Handle());
    EXPECT_EQ(FaceOf(status), FaceOf(metrics.lfStatusFont));
    EXPECT_EQ(status.lfHeight, metrics.lfStatusFont.lfHeight);
}

// The colours a control asks its parent for, as it does before painting.
COLORREF TextColourFor(HWND parent, HWND control, UINT message) {
    // The parent's colour handler sets the text colour on whatever DC it is given, so a
    // screen-compatible memory DC is enough to read that colour back.
    const vcl::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc.get()),
                 reinterpret_cast<LPARAM>(control));
    return GetTextColor(dc.get());
}

// Memo1 and JinEr are both edits under GroupBox2, so one WM_CTLCOLOREDIT handler must pick red for
// the memo and the window text colour for JinEr.
TEST_F(MainWindowTest, ResultsAreaWritesRedAndTheRestInWindowTextColour) {
    EXPECT_EQ(TextColourFor(form->GroupBox2->Handle(), form->Memo1->Handle(), WM_CTLCOLOREDIT),
              RGB(255, 0, 0));
    EXPECT_EQ(TextColourFor(form->GroupBox2->Handle(), form->JinEr->Handle(), WM_CTLCOLOREDIT),
              GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(TextColourFor(form->TabSheet2->Handle(), form->Label1->Handle(), WM_CTLCOLORSTATIC),
              GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace
}  // namespace ui_testing
