// On a screen of another DPI the window scales its places, sizes and fonts
// so that it looks as it does at 96 DPI. Wine keeps one DPI, so the test
// hands the window the message the system sends when it moves to a screen
// of 144 DPI, and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/screenshot.h"
#include "tests/ui/window_driver.h"
#include "ui/Unit1.h"

namespace {

LONG FontHeightOf(HWND window) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font),
               &font);
    return font.lfHeight;
}

void MoveToDpi(HWND window, int dpi) {
    RECT place{};
    GetWindowRect(window, &place);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&place));
    ui_testing::Settle(window);
}

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Dpi, TheWindowScalesPlacesSizesAndFontsAndComesBack) {
    auto form = std::make_unique<TForm1>();
    form->Show();
    ui_testing::Settle(form->Handle());
    ASSERT_EQ(form->Dpi(), 96) << "the test starts from a screen of 96 DPI";

    MoveToDpi(form->Handle(), 144);
    EXPECT_EQ(form->ClientWidth(), 695);  // 463 × 1.5, rounded
    EXPECT_EQ(form->ClientHeight(), 596);
    EXPECT_TRUE(ui_testing::BoundsInParent(form->Button1->Handle()) == (RECT{555, 521, 668, 559}));
    EXPECT_TRUE(ui_testing::BoundsInParent(form->StatusBar1->Handle()) == (RECT{0, 567, 695, 596}));
    EXPECT_EQ(FontHeightOf(form->Button1->Handle()), -20);  // -13 × 1.5
    EXPECT_EQ(FontHeightOf(form->Memo1->Handle()), -24);
    CreateDirectoryA(VANTELLE_SCREENSHOT_DIR, nullptr);
    EXPECT_TRUE(ui_testing::SaveClientAreaAsBmp(
        form->Handle(), std::string(VANTELLE_SCREENSHOT_DIR) + "/main-window-144dpi.bmp"));

    MoveToDpi(form->Handle(), 96);
    EXPECT_EQ(form->ClientWidth(), 463);
    EXPECT_EQ(form->ClientHeight(), 397);
    EXPECT_TRUE(ui_testing::BoundsInParent(form->Button1->Handle()) == (RECT{370, 347, 445, 372}));
    EXPECT_TRUE(ui_testing::BoundsInParent(form->Memo1->Handle()) == (RECT{16, 51, 441, 265}));
    EXPECT_EQ(FontHeightOf(form->Button1->Handle()), -13);
    form.reset();
    ui_testing::Pump();
}

}  // namespace
