// An exception that escapes a handler is reported by the application object
// in an error box captioned with its title, and the window stays open.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/vcl/application.h"
#include "platform/vcl/button.h"
#include "tests/app/dialog_watcher.h"
#include "tests/ui/window_driver.h"

namespace {

TEST(ApplicationErrorBox, CaptionIsTheTitleAndTheWindowStaysOpen) {
    vcl::TApplication application;
    application.Initialize();
    application.SetTitle(u"Sorvane");
    vcl::TForm* form = nullptr;
    application.CreateForm(form);
    ASSERT_NE(form, nullptr);
    vcl::TButton button(form);
    button.OnClick = [](vcl::TObject*) { throw std::runtime_error("resources exhausted"); };
    form->Show();
    ui_testing::Pump();
    std::vector<app_testing::SeenDialog> seen;
    {
        app_testing::DialogWatcher watcher;
        ui_testing::ClickButton(button.Handle());
        seen = watcher.Seen();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().caption, L"Sorvane");
    bool hasMessage = false;
    for (const std::wstring& text : seen.front().texts) {
        hasMessage = hasMessage || text == L"resources exhausted";
    }
    EXPECT_TRUE(hasMessage);
    EXPECT_TRUE(IsWindow(form->Handle()));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
}

}  // namespace
