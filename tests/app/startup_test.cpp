// The start-up sequence run whole in the test program, which carries the
// program's resources: its order, what each step leaves behind, and that the
// loop ends when the main window closes.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/vcl/application.h"
#include "platform/vcl/style_manager.h"
#include "ui/Unit1.h"

namespace {

std::u16string CaptionOf(HWND window) {
    wchar_t text[256] = {};
    const int length = GetWindowTextW(window, text, 256);
    return std::u16string(text, text + length);
}

// S_FALSE: COM was already initialised on this thread as an STA.
HRESULT ProbeApartment() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) {
        CoUninitialize();
    }
    return result;
}

TEST(Startup, RunsItsStepsInOrderAndEndsWhenTheMainWindowCloses) {
    vcl::TStyleManager::UseSystemLook();
    std::vector<std::string> steps;
    HRESULT apartmentAfterInitialize = E_FAIL;
    HRESULT apartmentAfterRun = E_FAIL;
    bool styleBeforeTitle = false;
    std::u16string titleAtCreation;
    std::u16string caption;
    std::u16string firstPage;
    std::u16string softName;
    LONG_PTR exStyle = 0;
    HWND owner = reinterpret_cast<HWND>(1);
    LRESULT icon = 0;
    bool visibleBeforeRun = true;

    const int exitCode = app::RunStartup([&](std::string_view step) {
        steps.emplace_back(step);
        if (step == app::kStepInitialize) {
            apartmentAfterInitialize = ProbeApartment();
        } else if (step == app::kStepStyle) {
            styleBeforeTitle =
                vcl::TStyleManager::ActiveStyle() != nullptr && vcl::Application->Title().empty();
        } else if (step == app::kStepCreateForm) {
            ASSERT_NE(Form1, nullptr);
            titleAtCreation = vcl::Application->Title();
            caption = CaptionOf(Form1->Handle());
            firstPage = Form1->PageControl1->Pages(0).Caption();
            softName = SoftName;
            exStyle = GetWindowLongPtrW(Form1->Handle(), GWL_EXSTYLE);
            owner = GetWindow(Form1->Handle(), GW_OWNER);
            icon = SendMessageW(Form1->Handle(), WM_GETICON, ICON_BIG, 0);
            visibleBeforeRun = IsWindowVisible(Form1->Handle()) != FALSE;
            // The loop that Run starts takes this close as the title bar's.
            PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
        } else if (step == app::kStepRun) {
            // The application object still lives: only Run can have left the apartment.
            apartmentAfterRun = ProbeApartment();
        }
    });

    const std::vector<std::string> expected = {std::string(app::kStepModules),
                                               std::string(app::kStepInitialize),
                                               std::string(app::kStepMainFormOnTaskBar),
                                               std::string(app::kStepStyle),
                                               std::string(app::kStepTitle),
                                               std::string(app::kStepCreateForm),
                                               std::string(app::kStepRun),
                                               std::string(app::kStepShutDown)};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(apartmentAfterInitialize, S_FALSE);
    EXPECT_EQ(apartmentAfterRun, S_OK) << "Run uninitialises COM when the loop ends";
    EXPECT_TRUE(styleBeforeTitle);
    EXPECT_EQ(titleAtCreation, u"Sorvane");
    EXPECT_EQ(caption, u"Vantelle1.01.20150422");
    EXPECT_EQ(firstPage, u"Vantelle");
    EXPECT_EQ(softName, u"Quorrel");
    EXPECT_NE(exStyle & WS_EX_APPWINDOW, 0) << "the main window carries the taskbar button";
    EXPECT_EQ(owner, nullptr);
    EXPECT_NE(icon, 0) << "the main window wears MAINICON";
    EXPECT_FALSE(visibleBeforeRun) << "the window is first shown by Run";
    EXPECT_EQ(Form1, nullptr);
    // And after the application object: the thread is in no apartment.
    EXPECT_EQ(ProbeApartment(), S_OK);
    ASSERT_NE(vcl::TStyleManager::ActiveStyle(), nullptr);
    EXPECT_EQ(vcl::TStyleManager::ActiveStyle()->name, u"Amethyst Kamri");
    vcl::TStyleManager::UseSystemLook();
}

}  // namespace
