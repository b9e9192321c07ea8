// The memo as its user meets it: it looks like the system's multi-line edit
// field, answers the same messages, and takes keys, the mouse and the
// clipboard as that field does.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/form.h"
#include "platform/vcl/memo.h"
#include "tests/ui/screenshot.h"
#include "tests/ui/window_driver.h"

namespace {

using ui_testing::Settle;
using ui_testing::WindowText;

constexpr int kWidth = 425;
constexpr int kHeight = 214;
constexpr DWORD kFieldStyle = WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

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
        memo->Font.SetHeight(-16);
        form->Show();
        Settle(form->Handle());
    }
    void TearDown() override {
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
        SendMessageW(systemEdit, WM_SETFONT, reinterpret_cast<WPARAM>(memo->Font.Handle()), TRUE);
        SendMessageW(systemEdit, EM_SETLIMITTEXT, 0, 0);
    }

    // Keys as the keyboard sends them, with Shift and Ctrl held as asked.
    void Press(UINT key, bool shift = false, bool control = false) {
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
    void Type(std::u16string_view characters) {
        for (char16_t character : characters) {
            SendMessageW(Memo(), WM_CHAR, character, 1);
        }
    }
    void SetText(std::u16string_view text) { SetWindowTextW(Memo(), Wide(text).c_str()); }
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
    return {scroll.nMin, scroll.nMax, static_cast<int>(scroll.nPage), scroll.nPos};
}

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
    }
}

}  // namespace
