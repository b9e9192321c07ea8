// The keyboard as the user feels it: where the focus starts, the walk of the
// Tab key on both pages, buttons that Enter and Space press, the key filter
// of the target list and the lists' type-to-select.
#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/ui/main_window_fixture.h"

namespace ui_testing {
namespace {

// Adds focus, Tab-walk and mouse helpers to the main-window fixture, so each test starts from a
// freshly shown form with the focus wherever the form first puts it.
class KeyboardTest : public MainWindowTest {
  protected:
    // Presses Tab (Shift+Tab when shift is true) steps times and records the focused component's
    // name after each press, so a test can compare a whole walk at once; the result always has
    // exactly steps entries.
    std::vector<std::string> Walk(bool shift, int steps) {
        std::vector<std::string> visited;
        for (int i = 0; i < steps; ++i) {
            PressTab(shift);
            visited.push_back(FocusedName());
        }
        return visited;
    }

    // A press of the mouse's left button on the page's tab.
    void ClickPageTab(int index) {
        HWND tabs = form->PageControl1->Handle();
        RECT tab{};
        // TCM_GETITEMRECT fills tab with the tab's rectangle in the tab control's client
        // coordinates, which are the coordinates mouse messages to that window expect.
        SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(&tab));
        // The tab's centre, with x in the low word and y in the high word; e.g. a tab from 2,2 to
        // 60,22 gives the point 31,12.
        const LPARAM middle = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostMessageW(tabs, WM_LBUTTONUP, 0, middle);
        // The clicks are posted, not sent, so only pumping the queue lets the tab control handle
        // them before the test reads the active page.
        Pump();
    }

    // Pumps after moving the focus so the focus-change messages are handled before the next key
    // arrives.
    void FocusOn(const vcl::TWinControl& control) {
        SetFocus(control.Handle());
        Pump();
    }
};

// Reads the focus right after SetUp, before any key is pressed.
TEST_F(KeyboardTest, FocusStartsOnTheExitButton) {
    EXPECT_EQ(FocusedName(), "Button1");
}

// Nine steps cover all nine stops of the first page, so the forward walk comes back to Button1,
// and the backward walk from there visits the same stops in reverse.
TEST_F(KeyboardTest, TabWalksTheFirstPageInTabOrderAndBack) {
    const std::vector<std::string> forward = {"Button2",      "PageControl1", "toCurrency",
                                              "Button3",      "Memo1",        "Button4",
                                              "fromCurrency", "JinEr",        "Button1"};
    EXPECT_EQ(Walk(false, 9), forward);
    const std::vector<std::string> backward = {"JinEr",        "fromCurrency", "Button4",
                                               "Memo1",        "Button3",      "toCurrency",
                                               "PageControl1", "Button2",      "Button1"};
    EXPECT_EQ(Walk(true, 9), backward);
}

// A second Right on the last page leaves the index at 1, so the page buttons do not wrap around;
// the focus stays on the page control the whole time.
TEST_F(KeyboardTest, ArrowsOnThePageButtonsPickThePage) {
    FocusOn(*form->PageControl1);
    PressKey(form->PageControl1->Handle(), VK_RIGHT);
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
    EXPECT_TRUE(IsWindowVisible(form->Label1->Handle()));
    PressKey(form->PageControl1->Handle(), VK_RIGHT);
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 1);
    PressKey(form->PageControl1->Handle(), VK_LEFT);
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
    EXPECT_TRUE(IsWindowVisible(form->Memo1->Handle()));
    EXPECT_EQ(FocusedName(), "PageControl1");
}

// With the about page shown, the walk reaches only the two buttons and the page control, and three
// forward steps bring it back to Button1.
TEST_F(KeyboardTest, TabOnTheAboutPageWalksOnlyTheWindowsButtonsAndTabs) {
    ClickPageTab(1);
    ASSERT_EQ(form->PageControl1->ActivePageIndex(), 1);
    EXPECT_TRUE(IsWindowVisible(form->TabSheet2->Handle()));
    EXPECT_FALSE(IsWindowVisible(form->TabSheet1->Handle()));
    FocusOn(*form->PageControl1);
    const std::vector<std::string> cycle = {"Button1", "Button2", "PageControl1", "Button1"};
    EXPECT_EQ(Walk(false, 4), cycle);
    const std::vector<std::string> back = {"PageControl1", "Button2", "Button1"};
    EXPECT_EQ(Walk(true, 3), back);
    // Switching back changes no content.
    PressTab();
    // The backward walk ends on Button1; the two Tabs move the focus on to the page control before
    // Left is pressed.
    PressTab();
    PressKey(form->PageControl1->Handle(), VK_LEFT);
    EXPECT_EQ(form->PageControl1->ActivePageIndex(), 0);
    EXPECT_EQ(form->toCurrency->Text(), u"美元 USD");
}

// The Tab character sent straight to the memo must be dropped rather than inserted, while a real
// Tab press still moves the focus on to Button4.
TEST_F(KeyboardTest, TabIsNeverTypedIntoTheResultsArea) {
    FocusOn(*form->Memo1);
    TypeChar(form->Memo1->Handle(), u'x');
    TypeChar(form->Memo1->Handle(), u'\t');
    PressTab();
    EXPECT_EQ(FocusedName(), "Button4");
    EXPECT_EQ(MemoText(), u"x");
}

// Button4 empties the memo, so an empty memo after the key shows that the button was pressed; the
// Space test below checks the same with VK_SPACE.
TEST_F(KeyboardTest, EnterPressesTheFocusedButton) {
    FocusOn(*form->Memo1);
    TypeChar(form->Memo1->Handle(), u'x');
    FocusOn(*form->Button4);
    PressKey(form->Button4->Handle(), VK_RETURN);
    EXPECT_EQ(MemoText(), u"");
}

TEST_F(KeyboardTest, SpacePressesTheFocusedButton) {
    FocusOn(*form->Memo1);
    TypeChar(form->Memo1->Handle(), u'x');
    FocusOn(*form->Button4);
    PressKey(form->Button4->Handle(), VK_SPACE);
    EXPECT_EQ(MemoText(), u"");
}

// With the focus on the exit button from the start, Enter must close the form, destroy its window
// and end the message loop; PumpUntilQuit is expected to return true once the quit arrives.
TEST_F(KeyboardTest, EnterAtStartClosesTheWindowAndEndsTheLoop) {
    ASSERT_EQ(FocusedName(), "Button1");
    HWND window = form->Handle();
    // Posted to whatever window has the focus, with a repeat count of 1 in lParam as a real
    // key-down has.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(PumpUntilQuit());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(form->Handle(), nullptr);
}

// Calls the key-press handler directly: a rejected key must come back as the null character, an
// accepted one unchanged, and 0x1B is the Escape character.
TEST_F(KeyboardTest, KeyFilterPassesOnlyBackspaceEnterFullStopAndDigits) {
    struct Case {
        char16_t key;
        bool passes;
    };
    const std::vector<Case> table = {
        {u'\b', true}, {u'\r', true}, {u'.', true},   {u'0', true},   {u'9', true},
        {u'a', false}, {u'Z', false}, {u' ', false},  {u'美', false}, {u'/', false},
        {u':', false}, {u'-', false}, {u'\t', false}, {0x1B, false},
    };
    // Each key is copied into typed because the handler takes it by reference and may overwrite
    // it; the key's code is printed if a case fails.
    for (const auto [key, passes] : table) {
        char16_t typed = key;
        form->toCurrencyKeyPress(form->toCurrency.get(), typed);
        EXPECT_EQ(typed, passes ? key : u'\0') << static_cast<int>(key);
    }
}

// Every typed character, even those the key filter passes, must leave the selection at index 1,
// the USD entry shown at start; the arrows still move it, Down to TWD and two Ups to CNY, and the
// source list stays unchanged.
TEST_F(KeyboardTest, TypingIntoTheTargetListChangesNothingButArrowsStillMove) {
    FocusOn(*form->toCurrency);
    HWND list = form->toCurrency->Handle();
    for (char16_t key : std::u16string(u"aZ 美澳元.1\b\r")) {
        TypeChar(list, key);
        EXPECT_EQ(form->toCurrency->ItemIndex(), 1) << static_cast<int>(key);
    }
    PressKey(list, VK_DOWN);
    EXPECT_EQ(form->toCurrency->Text(), u"台币 TWD");
    PressKey(list, VK_UP);
    PressKey(list, VK_UP);
    EXPECT_EQ(form->toCurrency->Text(), u"人民币 CNY");
    EXPECT_EQ(form->fromCurrency->Text(), u"人民币 CNY");
}

// Characters typed in quick succession build a run that is matched against the start of each
// entry, and Backspace shortens the run; after the two Backspaces the run is empty, so 澳 alone
// selects the first entry that begins with it, 澳门元 MOP, and 澳元 then selects AUD.
TEST_F(KeyboardTest, SourceListSelectsByTheCharactersTypedSoFar) {
    FocusOn(*form->fromCurrency);
    HWND list = form->fromCurrency->Handle();
    TypeChar(list, u'美');
    EXPECT_EQ(form->fromCurrency->Text(), u"美元 USD");
    TypeChar(list, u'澳');  // "美澳" begins no entry: the selection stays
    EXPECT_EQ(form->fromCurrency->Text(), u"美元 USD");
    TypeChar(list, u'\b');
    TypeChar(list, u'\b');
    TypeChar(list, u'澳');
    EXPECT_EQ(form->fromCurrency->Text(), u"澳门元 MOP");
    TypeChar(list, u'元');
    EXPECT_EQ(form->fromCurrency->Text(), u"澳元 AUD");
    TypeChar(list, u'\b');  // back to the run "澳"
    EXPECT_EQ(form->fromCurrency->Text(), u"澳门元 MOP");
}

// The 700 ms sleep must be longer than the pause the list allows between characters of one run, so
// 英 begins a new run.
TEST_F(KeyboardTest, PauseStartsTheRunAfresh) {
    FocusOn(*form->fromCurrency);
    HWND list = form->fromCurrency->Handle();
    TypeChar(list, u'新');
    EXPECT_EQ(form->fromCurrency->Text(), u"新西兰元 NZD");
    Sleep(700);
    TypeChar(list, u'英');  // a new run, not "新英"
    EXPECT_EQ(form->fromCurrency->Text(), u"英镑 GBP");
}

}  // namespace
}  // namespace ui_testing
