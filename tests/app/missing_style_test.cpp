// The start-up sequence in a program that carries no style, only a damaged
// resource under the name of one: the damaged one is passed over, one error
// box names the missing style and offers a single Close button, and start-up
// then goes on in the system's look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/vcl/style_manager.h"
#include "tests/app/dialog_watcher.h"
#include "ui/Unit1.h"

namespace {

using app_testing::DialogWatcher;
using app_testing::SeenDialog;

bool IsCloseCaption(const std::wstring& text) {
    return text == L"Close" || text == L"&Close" || text == L"关闭" || text == L"关闭(&C)";
}

TEST(MissingStyle, OneBoxNamesTheStyleAndStartUpGoesOnInTheSystemLook) {
    std::vector<std::string> steps;
    size_t boxesBeforeTitle = 0;
    bool windowWithoutStyle = false;
    std::u16string caption;
    std::vector<SeenDialog> seen;
    {
        DialogWatcher watcher;
        app::RunStartup([&](std::string_view step) {
            steps.emplace_back(step);
            if (step == app::kStepStyle) {
                boxesBeforeTitle = watcher.Seen().size();
            } else if (step == app::kStepCreateForm) {
                windowWithoutStyle = vcl::TStyleManager::ActiveStyle() == nullptr;
                wchar_t text[128] = {};
                const int length = GetWindowTextW(Form1->Handle(), text, 128);
                caption.assign(text, text + length);
                PostMessageW(Form1->Handle(), WM_CLOSE, 0, 0);
            }
        });
        seen = watcher.Seen();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(boxesBeforeTitle, 1u) << "the box is closed before start-up goes on";
    const SeenDialog& box = seen.front();
    bool namesTheStyle = false;
    for (const std::wstring& text : box.texts) {
        namesTheStyle = namesTheStyle || text == L"Style 'Amethyst Kamri' not found";
    }
    EXPECT_TRUE(namesTheStyle) << "texts seen: " << box.texts.size();
    ASSERT_EQ(box.buttons.size(), 1u);
    EXPECT_TRUE(IsCloseCaption(box.buttons.front()));
    EXPECT_EQ(steps.back(), app::kStepShutDown);
    EXPECT_TRUE(windowWithoutStyle);
    EXPECT_EQ(caption, u"Vantelle1.01.20150422");
    EXPECT_TRUE(vcl::TStyleManager::StyleNames().empty());
}

// Without the error flag the manager only says no.
TEST(MissingStyle, WithoutTheFlagNoBoxIsShown) {
    DialogWatcher watcher;
    EXPECT_FALSE(vcl::TStyleManager::TrySetStyle(u"Obsidian", false));
    EXPECT_TRUE(watcher.Seen().empty());
}

}  // namespace
