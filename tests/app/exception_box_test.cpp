// An exception that escapes a handler is reported by the application object
// in an error box captioned with its title, and the window stays open.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/vcl/application.h"
#include "platform/vcl/button.h"
#include "platform/vcl/os_error.h"
#include "platform/vcl/style_manager.h"
#include "tests/app/dialog_watcher.h"
#include "tests/ui/window_driver.h"
#include "ui/Unit1.h"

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

// A step of the start-up that fails (here the main window, as when the system
// would not make one of its windows) is reported in the application's box,
// and the program ends instead of running a loop without a window.
TEST(ApplicationErrorBox, AFailedStartUpIsReportedAndEndsTheProgram) {
    std::vector<std::string> steps;
    std::vector<app_testing::SeenDialog> seen;
    int exitCode = 0;
    {
        app_testing::DialogWatcher watcher;
        exitCode = app::RunStartup([&](std::string_view step) {
            steps.emplace_back(step);
            if (step == app::kStepCreateForm) {
                throw vcl::EOSError(L"Creating a window of class BUTTON", ERROR_TLW_WITH_WSCHILD);
            }
        });
        seen = watcher.Seen();
    }
    EXPECT_EQ(exitCode, app::kExitStartupFailed);
    EXPECT_EQ(steps.back(), app::kStepShutDown);
    EXPECT_EQ(std::find(steps.begin(), steps.end(), app::kStepRun), steps.end());
    EXPECT_EQ(Form1, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().caption, L"Sorvane");
    bool namesTheFailure = false;
    for (const std::wstring& text : seen.front().texts) {
        namesTheFailure =
            namesTheFailure || text.find(L"Creating a window of class BUTTON failed: ") == 0;
    }
    EXPECT_TRUE(namesTheFailure);
    vcl::TStyleManager::UseSystemLook();
}

}  // namespace
