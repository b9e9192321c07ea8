// A fresh main window for each test, shown and active, with names for its
// components so that failures read in the window's own terms.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/window_driver.h"
#include "ui/Unit1.h"

namespace ui_testing {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The component whose window has the focus, by its name, or what else has it.
    std::string FocusedName() const;
    std::string NameOf(HWND window) const;

    std::u16string MemoText() const { return WindowText(form->Memo1->Handle()); }
    std::u16string StatusText() const { return form->StatusBar1->Panels(0).Text(); }

    std::unique_ptr<TForm1> form;
};

}  // namespace ui_testing
