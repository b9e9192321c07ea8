// The input method through the real window: the five components that name
// it, and the switch as the focus comes to them and leaves, driven by the
// controls' own WM_SETFOCUS and WM_KILLFOCUS. The system's layouts are
// replaced by a list that has the named input method installed.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/input_method.h"
#include "tests/ui/main_window_fixture.h"

namespace ui_testing {
namespace {

// Match the list installed in SetUp; kStartLayout is the layout always reported as current.
constexpr char16_t kPreferred[] = u"中文(简体) - 百度输入法";
constexpr std::uintptr_t kPreferredLayout = 0xE0200804;
constexpr std::uintptr_t kStartLayout = 0x04090409;

class InputMethodTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The base set-up runs first. The system's layouts are then replaced by three functions:
        // the installed list, the current layout and a recorder that appends to activated.
        // TearDown restores the default set before the base tear-down.
        vcl::SetKeyboardLayouts({[] {
                                     return std::vector<vcl::InstalledLayout>{
                                         {kStartLayout, u"", false},
                                         {kPreferredLayout, kPreferred, true}};
                                 },
                                 [] { return kStartLayout; },
                                 [this](std::uintptr_t layout) { activated.push_back(layout); }});
    }
    void TearDown() override {
        vcl::SetKeyboardLayouts({});
        MainWindowTest::TearDown();
    }

    // Pumps after SetFocus so that the controls' WM_KILLFOCUS and WM_SETFOCUS handlers have run
    // before activated is checked.
    void FocusOn(const vcl::TWinControl& control) {
        SetFocus(control.Handle());
        Pump();
    }

    // Every layout that activation was asked for, in order.
    std::vector<std::uintptr_t> activated;
};

TEST_F(InputMethodTest, TheFiveComponentsNameThePreferredInputMethodAndNoOtherDoes) {
    const std::vector<const vcl::TWinControl*> naming = {
        form->Edit_SoftVer.get(), form->fromCurrency.get(), form->JinEr.get(),
        form->toCurrency.get(), form->Memo1.get()};
    for (const vcl::TWinControl* control : naming) {
        // The control's name labels a failure.
        EXPECT_EQ(control->ImeName(), kPreferred) << NameOf(control->Handle());
    }
    const std::vector<const vcl::TWinControl*> others = {form.get(),
                                                         form->StatusBar1.get(),
                                                         form->Button1.get(),
                                                         form->Button2.get(),
                                                         form->PageControl1.get(),
                                                         form->TabSheet1.get(),
                                                         form->TabSheet2.get(),
                                                         form->Label1.get(),
                                                         form->GroupBox2.get(),
                                                         form->Button3.get(),
                                                         form->Button4.get(),
                                                         form->Button5.get()};
    for (const vcl::TWinControl* control : others) {
        EXPECT_EQ(control->ImeName(), u"") << NameOf(control->Handle());
    }
}

TEST_F(InputMethodTest, FocusOnANamingComponentSwitchesToItAndLeavingSwitchesBack) {
    // Button1 names no input method, so focusing JinEr adds only one activation.
    ASSERT_EQ(FocusedName(), "Button1");
    FocusOn(*form->JinEr);
    EXPECT_EQ(activated, (std::vector<std::uintptr_t>{kPreferredLayout}));

    // From one naming component to the next: back to the start layout, then on again.
    FocusOn(*form->toCurrency);
    EXPECT_EQ(activated,
              (std::vector<std::uintptr_t>{kPreferredLayout, kStartLayout, kPreferredLayout}));

    // A component that names none switches nothing of its own.
    FocusOn(*form->Button3);
    FocusOn(*form->Button4);
    EXPECT_EQ(activated, (std::vector<std::uintptr_t>{kPreferredLayout, kStartLayout,
                                                      kPreferredLayout, kStartLayout}));

    // Memo1 adds preferred; leaving it adds start, and fromCurrency adds preferred again: seven
    // entries in all.
    FocusOn(*form->Memo1);
    FocusOn(*form->fromCurrency);
    EXPECT_EQ(activated, (std::vector<std::uintptr_t>{
                             kPreferredLayout, kStartLayout, kPreferredLayout, kStartLayout,
                             kPreferredLayout, kStartLayout, kPreferredLayout}));
}

TEST_F(InputMethodTest, NothingSwitchesWhenNoInputMethodIsInstalled) {
    // Replaces the list installed in SetUp with one that has no input method, so neither focusing
    // nor leaving a naming component may activate anything.
    vcl::SetKeyboardLayouts(
        {[] {
             return std::vector<vcl::InstalledLayout>{{kStartLayout, u"", false}};
         },
         [] { return kStartLayout; },
         [this](std::uintptr_t layout) { activated.push_back(layout); }});
    FocusOn(*form->JinEr);
    FocusOn(*form->Memo1);
    FocusOn(*form->Button1);
    EXPECT_TRUE(activated.empty());
}

}  // namespace
}  // namespace ui_testing
