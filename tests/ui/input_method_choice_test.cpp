// Which layout a focus change activates, over lists of installed layouts.
#include "platform/vcl/input_method_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using vcl::InstalledLayout;

// The name that every case asks for. The layouts are opaque values and are matched only by
// equality.
constexpr char16_t kNamed[] = u"中文(简体) - 百度输入法";
constexpr std::uintptr_t kEnglish = 0x04090409;
constexpr std::uintptr_t kNamedIme = 0xE0200804;
constexpr std::uintptr_t kOtherIme = 0xE0210804;

// The last field is false for this entry and for the plain-layout case below, and true for both
// input-method entries.
const InstalledLayout kEnglishEntry{kEnglish, u"", false};
const InstalledLayout kNamedImeEntry{kNamedIme, kNamed, true};
const InstalledLayout kOtherImeEntry{kOtherIme, u"中文(简体) - 微软拼音", true};

// onFocus and onLeave are the expected results of the two functions; nullopt where no layout must
// be returned.
struct Case {
    const char* what;
    std::vector<InstalledLayout> installed;
    std::uintptr_t start;
    std::optional<std::uintptr_t> onFocus;
    std::optional<std::uintptr_t> onLeave;
};

TEST(InputMethodChoice, FocusAndLeaveOverInstalledLayouts) {
    const std::vector<Case> table = {
        {"no input method at all", {kEnglishEntry}, kEnglish, std::nullopt, std::nullopt},
        {"nothing installed", {}, kEnglish, std::nullopt, std::nullopt},
        {"the named one installed", {kEnglishEntry, kNamedImeEntry}, kEnglish, kNamedIme, kEnglish},
        {"only another input method",
         {kEnglishEntry, kOtherImeEntry},
         kEnglish,
         kEnglish,
         kEnglish},
        {"both, started in the other",
         {kEnglishEntry, kOtherImeEntry, kNamedImeEntry},
         kOtherIme,
         kNamedIme,
         kOtherIme},
        {"started in the named one",
         {kEnglishEntry, kNamedImeEntry},
         kNamedIme,
         std::nullopt,
         std::nullopt},
        {"a plain layout may not pass for the named one",
         {InstalledLayout{kEnglish, kNamed, false}},
         kEnglish,
         std::nullopt,
         std::nullopt},
    };
    // Each case is checked in both directions, and the case's text labels any failure. For
    // example, "the named one installed", starting in kEnglish, gives kNamedIme on focus and
    // kEnglish again on leave.
    for (const Case& c : table) {
        EXPECT_EQ(vcl::LayoutForFocus(c.installed, c.start, kNamed), c.onFocus) << c.what;
        EXPECT_EQ(vcl::LayoutForLeave(c.installed, c.start, kNamed), c.onLeave) << c.what;
    }
}

TEST(InputMethodChoice, NamesMatchExactly) {
    // The trailing space makes the name differ, so the result is the start layout, as in the case
    // "only another input method", not the named one.
    const std::vector<InstalledLayout> installed = {kEnglishEntry,
                                                    {kNamedIme, u"中文(简体) - 百度输入法 ", true}};
    EXPECT_EQ(vcl::LayoutForFocus(installed, kEnglish, kNamed), kEnglish);
}

}  // namespace
