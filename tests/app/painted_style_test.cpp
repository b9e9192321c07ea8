// Each style, applied to the main window, is what the window then shows:
// colours read back from the painted window, and a picture of each look;
// and the native look in the system's colours while high contrast is on.
#include <gtest/gtest.h>

#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/application.h"
#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/high_contrast.h"
#include "platform/vcl/style_manager.h"
#include "tests/ui/screenshot.h"
#include "tests/ui/window_driver.h"
#include "ui/Unit1.h"

namespace {

using vcl::TStyleColor;

// The colours of the client area as the screen shows them now.
class ClientPixels {
  public:
    explicit ClientPixels(HWND window)
        : window_(window), capture_(ui_testing::CaptureClientArea(window, 32, true)) {}

    // The colour at a point of `control`'s client area, as 0x00BBGGRR.
    COLORREF At(HWND control, int x, int y) const {
        POINT point{x, y};
        MapWindowPoints(control, window_, &point, 1);
        const size_t at = static_cast<size_t>(point.y) * static_cast<size_t>(capture_.stride) +
                          static_cast<size_t>(point.x) * 4;
        return RGB(capture_.pixels.at(at + 2), capture_.pixels.at(at + 1), capture_.pixels.at(at));
    }

  private:
    HWND window_;
    ui_testing::ClientCapture capture_;
};

class PaintedStyle : public ::testing::Test {
  protected:
    void SetUp() override {
        vcl::InitializePlatformModules();
        vcl::TStyleManager::UseSystemLook();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->Show();
        ui_testing::Settle(form->Handle());
    }
    void TearDown() override {
        vcl::TStyleManager::UseSystemLook();
        Form1 = nullptr;
        form.reset();
        ui_testing::Pump();
    }

    // Puts the style in force and waits for the window to show it.
    const vcl::TStyleDescription& Apply(std::u16string_view name) {
        EXPECT_TRUE(vcl::TStyleManager::TrySetStyle(name, false));
        ui_testing::Settle(form->Handle());
        return *vcl::TStyleManager::ActiveStyle();
    }

    // Colours at places that belong to one control each.
    struct Sample {
        COLORREF page;    // the conversion page, between the controls
        COLORREF status;  // the status bar, past its text
        COLORREF button;  // the middle-left of the clear button's face
        COLORREF memo;    // inside the results area
        COLORREF selectedTab;
        COLORREF otherTab;
    };
    Sample Read() const {
        const ClientPixels pixels(form->Handle());
        const auto inside = [](HWND window, int dx, int dy) {
            RECT r{};
            GetClientRect(window, &r);
            return POINT{dx >= 0 ? dx : r.right + dx, dy >= 0 ? dy : r.bottom + dy};
        };
        RECT tab0{};
        RECT tab1{};
        SendMessageW(form->PageControl1->Handle(), TCM_GETITEMRECT, 0,
                     reinterpret_cast<LPARAM>(&tab0));
        SendMessageW(form->PageControl1->Handle(), TCM_GETITEMRECT, 1,
                     reinterpret_cast<LPARAM>(&tab1));
        const POINT status = inside(form->StatusBar1->Handle(), -10, 10);
        const POINT memo = inside(form->Memo1->Handle(), 30, 100);
        const HWND group = form->GroupBox2->Handle();
        const HWND tabs = form->PageControl1->Handle();
        return {pixels.At(group, 200, 285),
                pixels.At(form->StatusBar1->Handle(), status.x, status.y),
                pixels.At(form->Button4->Handle(), 4, 12),
                pixels.At(form->Memo1->Handle(), memo.x, memo.y),
                pixels.At(tabs, tab0.left + 3, (tab0.top + tab0.bottom) / 2),
                pixels.At(tabs, tab1.left + 3, (tab1.top + tab1.bottom) / 2)};
    }

    void Save(const char* name) const {
        CreateDirectoryA(VANTELLE_SCREENSHOT_DIR, nullptr);
        EXPECT_TRUE(ui_testing::SaveClientAreaAsBmp(
            form->Handle(), std::string(VANTELLE_SCREENSHOT_DIR) + "/" + name));
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(PaintedStyle, EachStyleColoursTheWindowAndItsControls) {
    const Sample native = Read();
    for (const auto& [name, file] : {std::pair{u"Amethyst Kamri", "style-amethyst-kamri.bmp"},
                                     std::pair{u"Obsidian", "style-obsidian.bmp"}}) {
        const vcl::TStyleDescription& style = Apply(name);
        const Sample painted = Read();
        EXPECT_EQ(painted.page, style.Color(TStyleColor::Surface)) << "page";
        EXPECT_EQ(painted.status, style.Color(TStyleColor::Status)) << "status bar";
        EXPECT_EQ(painted.button, style.Color(TStyleColor::Button)) << "button";
        EXPECT_EQ(painted.memo, style.Color(TStyleColor::Field)) << "results area";
        EXPECT_EQ(painted.selectedTab, style.Color(TStyleColor::TabSelected)) << "shown page's tab";
        EXPECT_EQ(painted.otherTab, style.Color(TStyleColor::Tab)) << "other tab";
        EXPECT_NE(painted.page, native.page);
        Save(file);
        form->PageControl1->SetActivePageIndex(1);
        ui_testing::Settle(form->Handle());
        Save((std::string("about-") + file).c_str());
        form->PageControl1->SetActivePageIndex(0);
        ui_testing::Settle(form->Handle());
    }
    vcl::TStyleManager::UseSystemLook();
    ui_testing::Settle(form->Handle());
    EXPECT_EQ(Read().page, native.page) << "the system's look comes back";
}

// The status bar's panel text shows under a style, also when the style was in
// force before the window was made, as at start-up.
TEST(PaintedStatusBar, ShowsItsPanelTextUnderAStyle) {
    vcl::InitializePlatformModules();
    ASSERT_TRUE(vcl::TStyleManager::TrySetStyle(u"Amethyst Kamri", false));
    const vcl::TStyleDescription& style = *vcl::TStyleManager::ActiveStyle();
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->Show();
    ui_testing::Settle(form->Handle());
    form->StatusBar1->Panels(0).SetText(u"数据参考时间:2015-04-22");
    ui_testing::Settle(form->Handle());
    HWND bar = form->StatusBar1->Handle();
    RECT client{};
    GetClientRect(bar, &client);
    const ClientPixels pixels(form->Handle());
    int inked = 0;
    for (int y = 2; y < client.bottom - 1; ++y) {
        for (int x = 4; x < 150; ++x) {
            if (pixels.At(bar, x, y) != style.Color(TStyleColor::Status)) {
                ++inked;
            }
        }
    }
    EXPECT_GT(inked, 50) << "no text drawn in the status bar";
    vcl::TStyleManager::UseSystemLook();
    Form1 = nullptr;
    form.reset();
    ui_testing::Pump();
}

// A push button's looks: its face for normal, pressed and disabled, and the
// focus frame at its edge.
TEST_F(PaintedStyle, PushButtonShowsEachStateInTheStyle) {
    const vcl::TStyleDescription& style = Apply(u"Amethyst Kamri");
    HWND button = form->Button4->Handle();
    RECT client{};
    GetClientRect(button, &client);
    const int middle = client.bottom / 2;
    const auto face = [&] { return ClientPixels(form->Handle()).At(button, 4, middle); };
    const auto edge = [&] { return ClientPixels(form->Handle()).At(button, 1, middle); };
    const auto settle = [&] { ui_testing::Settle(form->Handle()); };
    form->Button1->SetFocus();
    settle();
    EXPECT_EQ(face(), style.Color(TStyleColor::Button)) << "normal";
    EXPECT_EQ(edge(), style.Color(TStyleColor::Button)) << "no focus frame";

    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    settle();
    EXPECT_EQ(face(), style.Color(TStyleColor::ButtonPressed)) << "pressed";
    SendMessageW(button, BM_SETSTATE, FALSE, 0);

    EnableWindow(button, FALSE);
    settle();
    EXPECT_EQ(face(), style.Color(TStyleColor::ButtonDisabled)) << "disabled";
    EnableWindow(button, TRUE);

    form->Button4->SetFocus();
    settle();
    EXPECT_EQ(edge(), style.Color(TStyleColor::Focus)) << "focused";
}

// The open list of a drop-down list box: entries on the field colour, the
// picked one in the selection colour.
TEST_F(PaintedStyle, OpenDropListTakesTheStyleColours) {
    const vcl::TStyleDescription& style = Apply(u"Obsidian");
    HWND box = form->fromCurrency->Handle();
    SendMessageW(box, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(box, &info));
    ui_testing::Settle(info.hwndList);
    ASSERT_TRUE(IsWindowVisible(info.hwndList));
    RECT picked{};
    RECT other{};
    SendMessageW(info.hwndList, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&picked));
    SendMessageW(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&other));
    const ClientPixels pixels(info.hwndList);
    EXPECT_EQ(pixels.At(info.hwndList, picked.right - 4, (picked.top + picked.bottom) / 2),
              style.Color(TStyleColor::Selection));
    EXPECT_EQ(pixels.At(info.hwndList, other.right - 4, (other.top + other.bottom) / 2),
              style.Color(TStyleColor::Field));
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
    ui_testing::Pump();
}

// The results area's text takes the style's field text instead of its red.
TEST_F(PaintedStyle, ResultsAreaTextTakesTheStyleColourNotRed) {
    const vcl::TStyleDescription& style = Apply(u"Obsidian");
    const vcl::ClientDcScope dc(form->Memo1->Handle());
    SendMessageW(form->GroupBox2->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Dc()),
                 reinterpret_cast<LPARAM>(form->Memo1->Handle()));
    EXPECT_EQ(GetTextColor(dc.Dc()), style.Color(TStyleColor::FieldText));
    vcl::TStyleManager::UseSystemLook();
    SendMessageW(form->GroupBox2->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Dc()),
                 reinterpret_cast<LPARAM>(form->Memo1->Handle()));
    EXPECT_EQ(GetTextColor(dc.Dc()), RGB(255, 0, 0));
}

// High contrast. Wine cannot switch it on (SPI_SETHIGHCONTRAST fails), so
// the style manager's question is answered by the test, and the window is
// sent the messages the system sends when the theme changes.
bool highContrastShown = false;

bool ShownHighContrast() {
    return highContrastShown;
}

class HighContrastLook : public PaintedStyle {
  protected:
    void SetUp() override {
        highContrastShown = false;
        vcl::SetHighContrastQuery(ShownHighContrast);
        PaintedStyle::SetUp();
        native = Read();
    }
    // The theme ends first, also after a failure, so that no later test starts in it.
    void TearDown() override {
        highContrastShown = false;
        PaintedStyle::TearDown();
        vcl::SetHighContrastQuery(nullptr);
    }

    // The theme goes on or off, and the window hears of it by `message`.
    void Switch(bool on, UINT message, WPARAM wParam, LPARAM lParam) {
        highContrastShown = on;
        SendMessageW(form->Handle(), message, wParam, lParam);
        ui_testing::Settle(form->Handle());
    }

    // Closes the window and opens it again, as a new start of the program does.
    void Reopen() {
        Form1 = nullptr;
        form.reset();
        ui_testing::Pump();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
        form->Show();
        ui_testing::Settle(form->Handle());
    }

    // How many pixels of the results area's client area are of `colour`.
    int ResultsPixelsOf(COLORREF colour) const {
        const HWND memo = form->Memo1->Handle();
        const ClientPixels pixels(form->Handle());
        RECT client{};
        GetClientRect(memo, &client);
        int count = 0;
        for (int y = 0; y < client.bottom; ++y) {
            for (int x = 0; x < client.right; ++x) {
                if (pixels.At(memo, x, y) == colour) {
                    ++count;
                }
            }
        }
        return count;
    }

    // The text colour the results area paints its lines in.
    COLORREF ResultsTextColour() const {
        const vcl::ClientDcScope dc(form->Memo1->Handle());
        SendMessageW(form->GroupBox2->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.Dc()),
                     reinterpret_cast<LPARAM>(form->Memo1->Handle()));
        return GetTextColor(dc.Dc());
    }

    Sample native{};
};

struct ThemeMessage {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Each message the system sends when the theme is switched has the window follow it.
TEST_F(HighContrastLook, EachMessageOfASwitchSetsTheStyleAsideAndBringsItBack) {
    const ThemeMessage messages[] = {
        {"WM_SETTINGCHANGE SPI_SETHIGHCONTRAST", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0},
        {"WM_SETTINGCHANGE \"HighContrast\"", WM_SETTINGCHANGE, 0,
         reinterpret_cast<LPARAM>(L"HighContrast")},
        {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0, 0},
    };
    const vcl::TStyleDescription style = Apply(u"Amethyst Kamri");
    for (const ThemeMessage& theme : messages) {
        SCOPED_TRACE(theme.name);
        Switch(true, theme.message, theme.wParam, theme.lParam);
        const Sample contrast = Read();
        EXPECT_EQ(contrast.page, GetSysColor(COLOR_BTNFACE)) << "page";
        EXPECT_EQ(contrast.button, native.button) << "button, as the system draws it";
        EXPECT_EQ(contrast.memo, GetSysColor(COLOR_WINDOW)) << "results area";
        EXPECT_EQ(contrast.status, native.status) << "status bar";
        EXPECT_EQ(contrast.selectedTab, native.selectedTab) << "shown page's tab";
        EXPECT_EQ(contrast.otherTab, native.otherTab) << "other tab";
        EXPECT_EQ(ResultsTextColour(), GetSysColor(COLOR_WINDOWTEXT));
        EXPECT_EQ(vcl::TStyleManager::ActiveStyle(), nullptr) << "no style in force";
        ASSERT_NE(vcl::TStyleManager::SelectedStyle(), nullptr);
        EXPECT_EQ(vcl::TStyleManager::SelectedStyle()->name, u"Amethyst Kamri");

        Switch(false, theme.message, theme.wParam, theme.lParam);
        const Sample styled = Read();
        EXPECT_EQ(styled.page, style.Color(TStyleColor::Surface)) << "page";
        EXPECT_EQ(styled.button, style.Color(TStyleColor::Button)) << "button";
        EXPECT_EQ(styled.memo, style.Color(TStyleColor::Field)) << "results area";
        EXPECT_EQ(styled.status, style.Color(TStyleColor::Status)) << "status bar";
        EXPECT_EQ(ResultsTextColour(), style.Color(TStyleColor::FieldText));
        ASSERT_NE(vcl::TStyleManager::ActiveStyle(), nullptr);
        EXPECT_EQ(vcl::TStyleManager::ActiveStyle()->name, u"Amethyst Kamri");
    }
}

// Started while the theme is on, the style is selected but not drawn; the
// one chosen last, also while the theme is on, is what comes back.
TEST_F(HighContrastLook, AStyleChosenWhileOnComesBackWhenItEnds) {
    highContrastShown = true;
    ASSERT_TRUE(vcl::TStyleManager::TrySetStyle(u"Obsidian", false));
    Reopen();
    EXPECT_EQ(vcl::TStyleManager::ActiveStyle(), nullptr);
    ASSERT_NE(vcl::TStyleManager::SelectedStyle(), nullptr);
    EXPECT_EQ(vcl::TStyleManager::SelectedStyle()->name, u"Obsidian");
    const Sample opened = Read();
    EXPECT_EQ(opened.page, GetSysColor(COLOR_BTNFACE)) << "page";
    EXPECT_EQ(opened.memo, GetSysColor(COLOR_WINDOW)) << "results area";
    EXPECT_EQ(opened.status, native.status) << "status bar";
    EXPECT_EQ(ResultsTextColour(), GetSysColor(COLOR_WINDOWTEXT));
    Save("high-contrast.bmp");

    ASSERT_TRUE(vcl::TStyleManager::TrySetStyle(u"Amethyst Kamri", false));
    ui_testing::Settle(form->Handle());
    EXPECT_EQ(Read().page, GetSysColor(COLOR_BTNFACE)) << "chosen while on, not drawn";

    Switch(false, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    ASSERT_NE(vcl::TStyleManager::ActiveStyle(), nullptr);
    const vcl::TStyleDescription& style = *vcl::TStyleManager::ActiveStyle();
    EXPECT_EQ(style.name, u"Amethyst Kamri");
    EXPECT_EQ(Read().page, style.Color(TStyleColor::Surface)) << "page";
    EXPECT_EQ(Read().memo, style.Color(TStyleColor::Field)) << "results area";
}

// Without a style too, the results area gives up its red: it is the form
// library's own control and paints its lines in the system's text colour.
TEST_F(HighContrastLook, ResultsAreaPaintsItsTextInTheSystemColour) {
    form->Memo1->Lines.Add(u"100人民币 可兑换14.47美元 ");
    ui_testing::Settle(form->Handle());
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_GT(ResultsPixelsOf(red), 0) << "the program's own red without high contrast";

    Switch(true, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(ResultsPixelsOf(red), 0);
    EXPECT_GT(ResultsPixelsOf(GetSysColor(COLOR_WINDOWTEXT)), 0);
    EXPECT_EQ(ResultsTextColour(), GetSysColor(COLOR_WINDOWTEXT));

    Switch(false, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_GT(ResultsPixelsOf(red), 0);
    EXPECT_EQ(ResultsTextColour(), red);

    // A window opened after the theme came, with no message of it, takes it too.
    highContrastShown = true;
    Reopen();
    form->Memo1->Lines.Add(u"100人民币 可兑换14.47美元 ");
    ui_testing::Settle(form->Handle());
    EXPECT_EQ(ResultsPixelsOf(red), 0) << "opened in high contrast";
}

}  // namespace
