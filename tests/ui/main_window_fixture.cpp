/*
 * Creates and shows a fresh form before each test and waits for it to settle, then destroys it
 * after the test and pumps the messages that remain. NameOf maps a window handle back to its
 * component's name, so focus checks and failure messages read in the form's own terms.
 */
#include "tests/ui/main_window_fixture.h"

#include <utility>
#include <vector>

namespace ui_testing {

void MainWindowTest::SetUp() {
    form = std::make_unique<TForm1>();
    form->Show();
    Settle(form->Handle());
}

void MainWindowTest::TearDown() {
    // Destroying the form first and then pumping lets the messages caused by its destruction be
    // handled before the next test creates its own form.
    form.reset();
    Pump();
}

// Searches the components in a fixed order; a handle that matches none gives (nothing) for null
// and (another window) for anything else, such as a window outside the form.
std::string MainWindowTest::NameOf(HWND window) const {
    const std::vector<std::pair<const vcl::TWinControl*, const char*>> names = {
        {form->StatusBar1.get(), "StatusBar1"},
        {form->Button1.get(), "Button1"},
        {form->Button2.get(), "Button2"},
        {form->PageControl1.get(), "PageControl1"},
        {form->TabSheet1.get(), "TabSheet1"},
        {form->TabSheet2.get(), "TabSheet2"},
        {form->Label1.get(), "Label1"},
        {form->GroupBox2.get(), "GroupBox2"},
        {form->toCurrency.get(), "toCurrency"},
        {form->Edit_SoftVer.get(), "Edit_SoftVer"},
        {form->Button3.get(), "Button3"},
        {form->Memo1.get(), "Memo1"},
        {form->Button4.get(), "Button4"},
        {form->Button5.get(), "Button5"},
        {form->fromCurrency.get(), "fromCurrency"},
        {form->JinEr.get(), "JinEr"},
        {form.get(), "Form1"},
    };
    for (const auto& [control, name] : names) {
        if (control->Handle() == window) {
            return name;
        }
    }
    return window == nullptr ? "(nothing)" : "(another window)";
}

std::string MainWindowTest::FocusedName() const {
    return NameOf(GetFocus());
}

}  // namespace ui_testing
