// An exception that a handler lets escape stops at the window procedure: it
// goes to the library's handler, and the window lives on.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/vcl/button.h"
#include "platform/vcl/exception_boundary.h"
#include "platform/vcl/form.h"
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

}  // namespace
}  // namespace ui_testing
