// The memo as its user meets it: it looks like the system's multi-line edit
// field, answers the same messages, and takes keys, the mouse and the
// clipboard as that field does.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/form.h"
#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/memo.h"
#include "tests/ui/screenshot.h"
#include "tests/ui/window_driver.h"

namespace {

using ui_testing::Settle;
using ui_testing::WindowText;

// The memo's size in the main window's layout; the system field is made the same size so that the
// two client areas can be compared pixel for pixel.
constexpr int kWidth = 425;
constexpr int kHeight = 214;
// The styles the memo uses in the layout, given as well to the system field built beside it.
constexpr DWORD kFieldStyle = WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// Each test gets a form wide enough for two fields side by side: the memo at x 16 and, when asked
// for, the system field at 425 + 32 = 457, so with a client width of 2 * 425 + 48 = 898 there is
// 16 pixels of margin on both sides.
class MemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        form = std::make_unique<vcl::TForm>();
        form->Font.SetName(u"微软雅黑");
        form->Font.SetHeight(-13);
        form->Font.SetCharset(ANSI_CHARSET);
        form->SetClientSize(2 * kWidth + 48, kHeight + 32);
        memo = std::make_unique<vcl::TMemo>(form.get());
        memo->SetBounds({16, 16, kWidth, kHeight});
        // The memo's font differs from the form's only in height, -16, as in the main window.
        memo->Font.SetHeight(-16);
        form->Show();
        Settle(form->Handle());
    }
    void TearDown() override {
        // The system field is destroyed while the form still exists, because destroying the form
        // would destroy its child too and leave systemEdit pointing at no window.
        if (systemEdit != nullptr) {
            DestroyWindow(systemEdit);
        }
        memo.reset();
        form.reset();
        ui_testing::Pump();
    }

    HWND Memo() const { return memo->Handle(); }

    // The system's own field beside the memo: same size, styles and font.
    void MakeSystemEdit() {
        systemEdit = CreateWindowExW(
            WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | kFieldStyle, kWidth + 32, 16,
            kWidth, kHeight, form->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        // Both fields draw with the memo's own font handle, so any difference in pixels cannot
        // come from the font.
        SendMessageW(systemEdit, WM_SETFONT, reinterpret_cast<WPARAM>(memo->Font.Handle()), TRUE);
        // A limit of 0 lifts the system field's default text limit.
        SendMessageW(systemEdit, EM_SETLIMITTEXT, 0, 0);
    }

    // Keys as the keyboard sends them, with Shift and Ctrl held as asked.
    void Press(UINT key, bool shift = false, bool control = false) {
        // Sets the keyboard state before sending the key, so code that reads it while handling
        // WM_KEYDOWN sees Shift and Ctrl as held; the state is cleared afterwards so the modifiers
        // do not stick to the next key.
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(keys);
        SendMessageW(Memo(), WM_KEYDOWN, key, 1);
        keys[VK_SHIFT] = 0;
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
    }
    // Sends one WM_CHAR per UTF-16 unit, so control characters such as 0x01 (Ctrl+A) and 0x7F
    // (Ctrl+Backspace) arrive just as the keyboard produces them.
    void Type(std::u16string_view characters) {
        for (char16_t character : characters) {
            SendMessageW(Memo(), WM_CHAR, character, 1);
        }
    }
    void SetText(std::u16string_view text) { SetWindowTextW(Memo(), Wide(text).c_str()); }
    // EM_GETSEL writes the start and the end through the two pointers; the pair can then be
    // compared directly with the expected values.
    std::pair<DWORD, DWORD> Selection() const {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(Memo(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }

    std::unique_ptr<vcl::TForm> form;
    std::unique_ptr<vcl::TMemo> memo;
    HWND systemEdit = nullptr;
};

// Pixels of the two client areas that differ, and where the first is.
std::string CompareClientAreas(HWND a, HWND b) {
    // Both areas are captured at 32 bits; stride is the number of bytes in a row, and only the
    // first three bytes of each 4-byte pixel are compared, so the unused fourth byte never counts.
    const ui_testing::ClientCapture first = ui_testing::CaptureClientArea(a, 32, true);
    const ui_testing::ClientCapture second = ui_testing::CaptureClientArea(b, 32, true);
    if (first.width != second.width || first.height != second.height) {
        return "sizes differ";
    }
    int differing = 0;
    std::string where;
    for (int y = 0; y < first.height; ++y) {
        for (int x = 0; x < first.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * first.stride + x * 4u;
            if (first.pixels[at] != second.pixels[at] ||
                first.pixels[at + 1] != second.pixels[at + 1] ||
                first.pixels[at + 2] != second.pixels[at + 2]) {
                // Only the first differing pixel's place is kept, while counting goes on to the
                // end; an empty result means the two areas match.
                if (differing++ == 0) {
                    where = " first at " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    return differing == 0 ? "" : std::to_string(differing) + " pixels differ" + where;
}

// The range, page and place of the vertical scroll bar.
std::vector<int> ScrollBarOf(HWND field) {
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_ALL;
    GetScrollInfo(field, SB_VERT, &scroll);
    // Ordered as min, max, page and position, so tests read index 1 for the range's end and 3 for
    // the position.
    return {scroll.nMin, scroll.nMax, static_cast<int>(scroll.nPage), scroll.nPos};
}

// Puts each text into both fields the same way and then compares their pixels, line counts, first
// visible lines, scroll bars and character places.
TEST_F(MemoTest, ShowsItsTextWhereTheSystemsFieldDoes) {
    MakeSystemEdit();
    // Neither field has the caret, which would show in one of them only.
    SetFocus(nullptr);
    const std::u16string longLatin =
        u"The quick brown fox jumps over the lazy dog while the rates come in, "
        u"one line after another, until the field is full.";
    const std::u16string longChinese =
        u"一百人民币可兑换十六点一三美元，汇率零点一六一三，数据参考时间二零一五年四月二十二日。"
        u"再兑换一次，结果相同。";
    const struct {
        const char* what;
        std::u16string text;
    } cases[] = {
        {"one result",
         u"100人民币 可兑换16.13美元 \r\n汇率 0.1613\r\n-----------------------------------\r\n"},
        {"a long line wrapped at blanks", longLatin},
        {"a long Chinese line", longChinese},
        {"more lines than fit, scrolled to the end",
         std::u16string(u"第一行\r\n") + longLatin + u"\r\n" + longChinese + u"\r\n" + longLatin +
             u"\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n最后一行"},
    };
    for (const auto& entry : cases) {
        for (HWND field : {Memo(), systemEdit}) {
            SetWindowTextW(field, L"");
            // Replacing the empty selection at 0, rather than setting the window text, leaves the
            // caret at the end of the text, which makes the long case scroll to its last line in
            // both fields.
            SendMessageW(field, EM_SETSEL, 0, 0);
            SendMessageW(field, EM_REPLACESEL, FALSE,
                         reinterpret_cast<LPARAM>(Wide(entry.text).c_str()));
        }
        Settle(form->Handle());
        EXPECT_EQ(CompareClientAreas(Memo(), systemEdit), "") << entry.what;
        EXPECT_EQ(SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0),
                  SendMessageW(systemEdit, EM_GETLINECOUNT, 0, 0))
            << entry.what;
        EXPECT_EQ(SendMessageW(Memo(), EM_GETFIRSTVISIBLELINE, 0, 0),
                  SendMessageW(systemEdit, EM_GETFIRSTVISIBLELINE, 0, 0))
            << entry.what;
        EXPECT_EQ(ScrollBarOf(Memo()), ScrollBarOf(systemEdit)) << entry.what;
        // The places of characters, asked both ways, are the field's too (but
        // inside a CR LF, where Wine's field answers the start of the line).
        const auto length = static_cast<WPARAM>(entry.text.size());
        // Checks the first character, the middle, the last and the place just past the end; e.g. a
        // text of 10 units checks 0, 5, 9 and 10.
        for (WPARAM at : {WPARAM{0}, length / 2, length - 1, length}) {
            if (at > 0 && at < length && entry.text[at - 1] == u'\r' && entry.text[at] == u'\n') {
                continue;
            }
            const LRESULT place = SendMessageW(systemEdit, EM_POSFROMCHAR, at, 0);
            EXPECT_EQ(SendMessageW(Memo(), EM_POSFROMCHAR, at, 0), place)
                << entry.what << ", character " << at;
            // EM_POSFROMCHAR gives -1 on failure and a negative y, read signed through the short
            // cast, for lines scrolled out above the view, so only points inside the client area
            // are turned back into characters.
            if (place != -1 && static_cast<short>(HIWORD(place)) >= 0) {
                EXPECT_EQ(LOWORD(SendMessageW(Memo(), EM_CHARFROMPOS, 0, place)),
                          LOWORD(SendMessageW(systemEdit, EM_CHARFROMPOS, 0, place)))
                    << entry.what << ", character " << at;
            }
        }
    }
}

// Another font (as at another DPI) wraps the lines anew, as the system's field does.
TEST_F(MemoTest, LaysOutAgainInAnotherFont) {
    MakeSystemEdit();
    SetFocus(nullptr);
    const std::wstring text =
        L"The quick brown fox jumps over the lazy dog while the rates come in, one line after "
        L"another, until the field is full.";
    SetWindowTextW(Memo(), text.c_str());
    SetWindowTextW(systemEdit, text.c_str());
    // The line count before the font change; the larger font must wrap the same text into more
    // lines.
    const LRESULT before = SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0);
    memo->Font.SetHeight(-24);
    // The system field needs the new handle sent to it, while the memo is expected to pick up the
    // change from its font property alone.
    SendMessageW(systemEdit, WM_SETFONT, reinterpret_cast<WPARAM>(memo->Font.Handle()), TRUE);
    Settle(form->Handle());
    EXPECT_GT(SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0), before);
    EXPECT_EQ(SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0),
              SendMessageW(systemEdit, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(CompareClientAreas(Memo(), systemEdit), "");
}

// PrintWindow and the like get the text too, as the screen shows it.
TEST_F(MemoTest, PrintsItsClientArea) {
    SetFocus(nullptr);
    SetText(u"100人民币 可兑换16.13美元 \r\n汇率 0.1613");
    Settle(form->Handle());
    // What the screen shows, captured from the window, is compared below with what the memo paints
    // into a bitmap through WM_PRINTCLIENT.
    const ui_testing::ClientCapture shown = ui_testing::CaptureClientArea(Memo(), 32, true);
    const vcl::ClientDcScope screen(Memo());
    const vcl::UniqueMemoryDc printed(CreateCompatibleDC(screen.Dc()));
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = shown.width;
    // A negative height makes the DIB top-down, so its rows come in the same order as the
    // capture's.
    format.bmiHeader.biHeight = -shown.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const vcl::UniqueBitmap bitmap(
        CreateDIBSection(printed.get(), &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    ASSERT_NE(bits, nullptr);
    const vcl::SelectionScope selected(printed.get(), bitmap.get());
    SendMessageW(Memo(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.get()), PRF_CLIENT);
    // Makes sure the drawing into the DIB is finished before its bits are read.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    int differing = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * shown.stride + x * 4u;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                // A 32-bit DIB row is exactly width * 4 bytes, while the capture uses its own
                // stride, so each side is indexed with its own row length; a pixel counts once, at
                // its first differing channel.
                if (pixels[static_cast<std::size_t>(y) * shown.width * 4u + x * 4u + channel] !=
                    shown.pixels[at + channel]) {
                    ++differing;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// What the keys do, each from a text and a caret, as the system's field does it.
TEST_F(MemoTest, KeysEditAndMoveAsInTheSystemsField) {
    struct Key {
        UINT key;
        bool shift;
        bool control;
    };
    // Each case sets a text and a caret, presses keys with the modifiers given, types characters,
    // then checks the text and the selection; e.g. caret 3 in a CR LF b sits just after the LF,
    // and one Backspace removes both units, leaving ab with the caret at 1, and typing 000 after
    // 100 and then Ctrl+Z (0x1A) takes back the whole run at once.
    const struct {
        const char* what;
        std::u16string text;
        int caret;
        std::vector<Key> keys;
        std::u16string typed;
        std::u16string expected;
        std::pair<DWORD, DWORD> selection;
    } cases[] = {
        {"typing at the caret", u"100", 3, {}, u" USD", u"100 USD", {7, 7}},
        {"Enter is CR LF", u"ab", 1, {}, u"\r", u"a\r\nb", {3, 3}},
        {"Tab is never text", u"ab", 2, {}, u"\t", u"ab", {2, 2}},
        {"Backspace takes a line break whole", u"a\r\nb", 3, {}, u"\b", u"ab", {1, 1}},
        {"Delete", u"abc", 1, {{VK_DELETE, false, false}}, u"", u"ac", {1, 1}},
        {"Shift+Left selects, typing replaces",
         u"abc",
         3,
         {{VK_LEFT, true, false}},
         u"x",
         u"abx",
         {3, 3}},
        {"Left ends a selection at its start",
         u"abcd",
         4,
         {{VK_LEFT, true, false}, {VK_LEFT, true, false}, {VK_LEFT, false, false}},
         u"",
         u"abcd",
         {2, 2}},
        {"Ctrl+Left and Ctrl+Right go by words",
         u"one two three",
         0,
         {{VK_RIGHT, false, true}, {VK_RIGHT, false, true}, {VK_LEFT, false, true}},
         u"",
         u"one two three",
         {4, 4}},
        {"Home and End keep to the line",
         u"ab\r\ncd\r\nef",
         4,
         {{VK_END, false, false}},
         u"",
         u"ab\r\ncd\r\nef",
         {6, 6}},
        {"Shift+Home selects to the line's start",
         u"ab\r\ncd",
         6,
         {{VK_HOME, true, false}},
         u"",
         u"ab\r\ncd",
         {4, 6}},
        {"Ctrl+End goes to the end",
         u"ab\r\ncd",
         1,
         {{VK_END, false, true}},
         u"!",
         u"ab\r\ncd!",
         {7, 7}},
        {"Down and Up keep the place on the line",
         u"abc\r\nabc\r\nabc",
         1,
         {{VK_DOWN, false, false}, {VK_DOWN, false, false}, {VK_UP, false, false}},
         u"",
         u"abc\r\nabc\r\nabc",
         {6, 6}},
        {"Ctrl+A then Backspace empties", u"ab\r\ncd", 2, {}, u"\x01\b", u"", {0, 0}},
        {"Ctrl+Z takes back a run of typing", u"100", 3, {}, u"000\x1A", u"100", {3, 3}},
        {"Ctrl+Backspace takes the word before", u"one two", 7, {}, u"\x7F", u"one ", {4, 4}},
    };
    // Cases share one memo; each starts by replacing the whole text and placing the caret, so no
    // result from one case carries into the next.
    for (const auto& entry : cases) {
        SetText(entry.text);
        SendMessageW(Memo(), EM_SETSEL, entry.caret, entry.caret);
        for (const Key& key : entry.keys) {
            Press(key.key, key.shift, key.control);
        }
        Type(entry.typed);
        EXPECT_EQ(WindowText(Memo()), entry.expected) << entry.what;
        EXPECT_EQ(Selection(), entry.selection) << entry.what;
    }
}

// Uses the real clipboard: Ctrl+C copies offsets 0 to 3, 人民币, which is pasted at the end, offset
// 7; Ctrl+X then cuts CNY, offsets 4 to 7, which WM_PASTE inserts at the start, and EM_UNDO takes
// back only that last paste.
TEST_F(MemoTest, CopiesCutsAndPastesThroughTheClipboard) {
    SetText(u"人民币 CNY");
    SendMessageW(Memo(), EM_SETSEL, 0, 3);
    Type(u"\x03");  // Ctrl+C
    SendMessageW(Memo(), EM_SETSEL, 7, 7);
    Type(u"\x16");  // Ctrl+V
    EXPECT_EQ(WindowText(Memo()), u"人民币 CNY人民币");
    SendMessageW(Memo(), EM_SETSEL, 4, 7);
    Type(u"\x18");  // Ctrl+X
    EXPECT_EQ(WindowText(Memo()), u"人民币 人民币");
    SendMessageW(Memo(), EM_SETSEL, 0, 0);
    SendMessageW(Memo(), WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(Memo()), u"CNY人民币 人民币");
    SendMessageW(Memo(), EM_UNDO, 0, 0);
    EXPECT_EQ(WindowText(Memo()), u"人民币 人民币");
}

// The edit messages that callers of the system's field send it.
TEST_F(MemoTest, AnswersTheEditMessages) {
    SetText(u"ab\r\ncd");
    EXPECT_EQ(GetWindowTextLengthW(Memo()), 6);
    EXPECT_EQ(SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(Memo(), EM_LINEINDEX, 1, 0), 4);
    EXPECT_EQ(SendMessageW(Memo(), EM_LINEINDEX, 2, 0), -1);
    EXPECT_EQ(SendMessageW(Memo(), EM_LINELENGTH, 5, 0), 2);
    EXPECT_EQ(SendMessageW(Memo(), EM_LINEFROMCHAR, 5, 0), 1);
    EXPECT_EQ(SendMessageW(Memo(), EM_GETMODIFY, 0, 0), FALSE);

    // An end of -1 selects up to the end of the text; a start of -1 drops the selection, here
    // leaving the caret at 6.
    SendMessageW(Memo(), EM_SETSEL, 0, -1);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{0, 6}));
    SendMessageW(Memo(), EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{6, 6}));

    // A replacement with undo can be taken back; one without cannot.
    SendMessageW(Memo(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"!"));
    EXPECT_EQ(SendMessageW(Memo(), EM_CANUNDO, 0, 0), TRUE);
    EXPECT_EQ(SendMessageW(Memo(), EM_GETMODIFY, 0, 0), TRUE);
    // A replacement made without undo empties the undo buffer, so EM_CANUNDO turns FALSE.
    SendMessageW(Memo(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"?"));
    EXPECT_EQ(SendMessageW(Memo(), EM_CANUNDO, 0, 0), FALSE);
    EXPECT_EQ(WindowText(Memo()), u"ab\r\ncd!?");

    // GetWindowTextW copies at most count minus one units and then adds the terminator, so a
    // buffer of 4 receives a, b and the CR, and the call returns 3.
    wchar_t shortBuffer[4] = {};
    EXPECT_EQ(GetWindowTextW(Memo(), shortBuffer, 4), 3);
    EXPECT_EQ(std::wstring(shortBuffer), L"ab\r");
}

// A click puts the caret at the character under it, a drag selects, a
// double click takes the word.
TEST_F(MemoTest, TheMouseSelects) {
    SetText(u"first line\r\nsecond line\r\nthird");
    // Where the characters show: the system's field of the same font and
    // size tells, as the memo shows them in the same places.
    MakeSystemEdit();
    SetWindowTextW(systemEdit, L"first line\r\nsecond line\r\nthird");
    // Places come from the system field of the same font and size; moving 1 pixel right and 4 down
    // lands inside the character cell rather than on its edge.
    const auto systemPointOf = [&](int offset) {
        const auto place = static_cast<DWORD>(SendMessageW(systemEdit, EM_POSFROMCHAR, offset, 0));
        return MAKELPARAM(LOWORD(place) + 1, HIWORD(place) + 4);
    };
    // first line is 10 units plus a CR LF, so second line starts at 12 and offset 14 is its c;
    // third starts at 25, after the 11 units of second line and a CR LF.
    SendMessageW(Memo(), WM_LBUTTONDOWN, MK_LBUTTON, systemPointOf(14));
    SendMessageW(Memo(), WM_MOUSEMOVE, MK_LBUTTON, systemPointOf(25));
    SendMessageW(Memo(), WM_LBUTTONUP, 0, systemPointOf(25));
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{14, 25}));
    EXPECT_EQ(GetFocus(), Memo());
    // A double click on the c of second selects the whole word, offsets 12 to 18.
    SendMessageW(Memo(), WM_LBUTTONDBLCLK, MK_LBUTTON, systemPointOf(14));
    EXPECT_EQ(Selection(), (std::pair<DWORD, DWORD>{12, 18}));
}

// The view follows the caret to the end as lines come, and the wheel and
// the scroll bar move it.
TEST_F(MemoTest, ScrollsToTheNewestLine) {
    // The expected count of 41 for 40 added lines means an empty line follows the last line break.
    for (int result = 1; result <= 40; ++result) {
        const std::string number = std::to_string(result);
        memo->Lines.Add(u"结果 " + std::u16string(number.begin(), number.end()));
    }
    Settle(form->Handle());
    const auto firstVisible = [&] {
        return static_cast<int>(SendMessageW(Memo(), EM_GETFIRSTVISIBLELINE, 0, 0));
    };
    const int lines = static_cast<int>(SendMessageW(Memo(), EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(lines, 41);
    const int bottom = firstVisible();
    EXPECT_GT(bottom, 0);
    EXPECT_EQ(ScrollBarOf(Memo())[3], bottom);
    // One wheel notch is expected to move the view up three lines.
    SendMessageW(Memo(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(firstVisible(), bottom - 3);
    SendMessageW(Memo(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(firstVisible(), 0);
    // From the top, a page down moves by the number of visible lines, which is lines minus bottom;
    // e.g. with 41 lines and a last page starting at 29, twelve lines are visible and the view
    // moves to 12.
    SendMessageW(Memo(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(firstVisible(), lines - bottom);
    SendMessageW(Memo(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(firstVisible(), bottom);
    // Clearing the lines must bring the view back to the top at once, while the scroll bar's range
    // is checked only after the form settles.
    memo->Lines.Clear();
    EXPECT_EQ(firstVisible(), 0);
    Settle(form->Handle());
    EXPECT_EQ(ScrollBarOf(Memo())[1], 0);
}

}  // namespace
