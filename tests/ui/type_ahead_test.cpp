// The run of typed characters that picks a list entry.
#include "platform/vcl/type_ahead.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The expected indices in each step point into this list. Three entries begin with ideographs that
// share a first character, and two Latin entries share the prefix "alp".
const std::vector<std::u16string> kEntries = {u"人民币 CNY", u"美元 USD", u"澳门元 MOP",
                                              u"澳元 AUD",   u"Alpha",    u"alps"};

// Key 8 is Backspace. `selects` is the expected entry index, or nullopt when nothing is selected.
struct Step {
    char16_t key;
    std::uint32_t timeMs;
    std::optional<std::size_t> selects;
};

// Each Play starts a fresh TypeAheadSearch, so no run carries over from one case to the next.
void Play(const char* what, const std::vector<Step>& steps) {
    vcl::TypeAheadSearch search;
    for (const Step& step : steps) {
        EXPECT_EQ(search.Type(step.key, step.timeMs, kEntries), step.selects)
            << what << ", key " << static_cast<int>(step.key) << " at " << step.timeMs;
    }
}

TEST(TypeAhead, RunsOfTypedCharacters) {
    Play("a run narrows", {{u'澳', 1000, 2}, {u'元', 1100, 3}});
    Play("backspace takes one back", {{u'澳', 1000, 2}, {u'元', 1100, 3}, {8, 1200, 2}});
    Play("an empty run selects nothing", {{u'澳', 1000, 2}, {8, 1100, std::nullopt}});
    Play("no match keeps the run", {{u'美', 1000, 1}, {u'x', 1100, std::nullopt}, {8, 1200, 1}});
    // 501 ms after the last key begins a new run, while 500 ms (the next case) still extends the
    // old one.
    Play("a pause restarts", {{u'澳', 1000, 2}, {u'美', 1501, 1}});
    Play("half a second is no pause yet", {{u'澳', 1000, 2}, {u'元', 1500, 3}});
    // The wait is measured from the previous key, so gaps of 400 ms keep one run going for 1200 ms
    // in all.
    Play("each character extends the wait",
         {{u'a', 1000, 4}, {u'l', 1400, 4}, {u'p', 1800, 4}, {u's', 2200, 5}});
    Play("ASCII letters ignore case",
         {{u'A', 1000, 4}, {u'L', 1100, 4}, {u'P', 1200, 4}, {u'S', 1300, 5}});
    // 0x10 − 0xFFFFFF00 wraps to 0x110 = 272 ms in 32-bit arithmetic, which is under the pause, so
    // the run goes on.
    Play("the clock may wrap", {{u'澳', 0xFFFFFF00u, 2}, {u'元', 0x00000010u, 3}});
    Play("backspace after a pause has nothing to take",
         {{u'澳', 1000, 2}, {8, 2000, std::nullopt}});
}

}  // namespace
