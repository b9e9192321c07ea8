// An exception that a handler lets escape stops at the window procedure: it
// goes to the library's handler, and the window lives on.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/vcl/button.h"
#include "platform/vcl/exception_boundary.h"
#include "platform/vcl/form.h"
#include "platform/vcl/os_error.h"
#include "tests/ui/window_driver.h"

namespace ui_testing {
namespace {

TEST(ExceptionBoundary, EscapedExceptionReachesTheHandlerAndTheWindowLivesOn) {
    std::string reported;
    vcl::SetUncaughtExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& caught) {
            reported = caught.what();
        }
    });
    {
        vcl::TForm form;
        vcl::TButton button(&form);
        int clicks = 0;
        button.OnClick = [&](vcl::TObject*) {
            ++clicks;
            throw std::runtime_error("out of resources");
        };
        form.Show();
        Pump();
        ClickButton(button.Handle());
        EXPECT_EQ(reported, "out of resources");
        EXPECT_TRUE(IsWindow(form.Handle()));
        ClickButton(button.Handle());
        EXPECT_EQ(clicks, 2);
    }
    vcl::SetUncaughtExceptionHandler({});
    Pump();
}

// A control whose parent's window is gone cannot have a window itself: the
// system refuses a child window without a parent.
TEST(ExceptionBoundary, FailedWindowCreationRaisesTheSystemsError) {
    vcl::TForm form;
    DestroyWindow(form.Handle());
    ASSERT_EQ(form.Handle(), nullptr);
    try {
        vcl::TButton button(&form);
        FAIL() << "a button was made without a parent window";
    } catch (const vcl::EOSError& error) {
        EXPECT_EQ(error.ErrorCode(), DWORD{ERROR_TLW_WITH_WSCHILD});
        const std::wstring expected = L"Creating a window of class BUTTON failed: " +
                                      vcl::SystemErrorText(ERROR_TLW_WITH_WSCHILD) + L" (error " +
                                      std::to_wstring(ERROR_TLW_WITH_WSCHILD) + L")";
        EXPECT_EQ(error.Message(), expected);
        EXPECT_FALSE(vcl::SystemErrorText(ERROR_TLW_WITH_WSCHILD).empty());
    }
    EXPECT_TRUE(form.Controls().empty()) << "the half-made control left its parent";
}

// Made inside a handler, the same failure reaches the exception boundary,
// which hands the handler the system's text.
TEST(ExceptionBoundary, FailedWindowCreationInAHandlerIsReportedWithTheSystemsText) {
    std::wstring reported;
    vcl::SetUncaughtExceptionHandler(
        [&](std::exception_ptr error) { reported = vcl::DescribeException(error); });
    {
        vcl::TForm form;
        vcl::TButton button(&form);
        vcl::TForm orphanage;
        DestroyWindow(orphanage.Handle());
        button.OnClick = [&](vcl::TObject*) { vcl::TButton another(&orphanage); };
        form.Show();
        Pump();
        ClickButton(button.Handle());
        EXPECT_NE(reported.find(L"Creating a window of class BUTTON failed: "), std::wstring::npos)
            << std::string(reported.begin(), reported.end());
        EXPECT_NE(reported.find(vcl::SystemErrorText(ERROR_TLW_WITH_WSCHILD)), std::wstring::npos);
        EXPECT_TRUE(IsWindow(form.Handle()));
    }
    vcl::SetUncaughtExceptionHandler({});
    Pump();
}

}  // namespace
}  // namespace ui_testing
