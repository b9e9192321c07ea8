// The update command hands the update page's address to the shell, once a
// click, with the main window as parent, and changes nothing in the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/window_driver.h"
#include "ui/Unit1.h"

// After the headers that bring windows.h.
#include <shellapi.h>

namespace {

struct ShellCall {
    HWND parent;
    bool noVerb;
    std::wstring file;
    bool noParameters;
    bool noDirectory;
    INT show;
};

std::vector<ShellCall>& Calls() {
    static std::vector<ShellCall> calls;
    return calls;
}

HINSTANCE WINAPI RecordShellCall(HWND parent, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                 LPCWSTR directory, INT show) {
    Calls().push_back({parent, verb == nullptr, file != nullptr ? file : L"", parameters == nullptr,
                       directory == nullptr, show});
    // What the shell gives when no program is registered for the address;
    // the command ignores it.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_NOASSOC));
}

std::wstring Widen(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

TEST(UpdateCommand, EachClickOpensTheUpdatePageOnceAndTheWindowStaysAsItWas) {
    Calls().clear();
    auto form = std::make_unique<TForm1>();
    form->OpenWithShell = RecordShellCall;
    form->Show();
    ui_testing::Pump();
    const std::u16string caption = form->Caption();
    const std::u16string memo = ui_testing::WindowText(form->Memo1->Handle());

    ui_testing::ClickButton(form->Button2->Handle());
    ui_testing::ClickButton(form->Button2->Handle());

    const std::wstring expected = L"http://" + Widen(UpdatePageHost) + L"/?qq=Quorrel1.01.20150422";
    ASSERT_EQ(Calls().size(), 2u);
    for (const ShellCall& call : Calls()) {
        EXPECT_EQ(call.parent, form->Handle());
        EXPECT_TRUE(call.noVerb);
        EXPECT_EQ(call.file, expected);
        EXPECT_TRUE(call.noParameters);
        EXPECT_TRUE(call.noDirectory);
        EXPECT_EQ(call.show, SW_SHOWNORMAL);
    }
    EXPECT_EQ(form->Caption(), caption);
    EXPECT_EQ(ui_testing::WindowText(form->Memo1->Handle()), memo);
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    form.reset();
    ui_testing::Pump();
}

}  // namespace
