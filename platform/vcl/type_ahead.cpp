/*
 * Matches a run of typed characters against list entries as a prefix, with ASCII letters compared
 * case-insensitively. A pause restarts the run and backspace shortens it. The run and the time of
 * the last key stay in the object between calls.
 */
#include "platform/vcl/type_ahead.h"

namespace vcl {
namespace {

constexpr char16_t kBackspace = 8;

char16_t FoldAsciiCase(char16_t unit) {
    // Only A to Z are folded; every other unit, accented letters too, must match exactly.
    return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

bool BeginsWith(std::u16string_view entry, std::u16string_view run) {
    if (entry.size() < run.size()) {
        return false;
    }
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (FoldAsciiCase(entry[i]) != FoldAsciiCase(run[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::size_t> TypeAheadSearch::Type(char16_t key, std::uint32_t timeMs,
                                                 std::span<const std::u16string> entries) {
    // Unsigned difference: right across a wrap of the clock too.
    if (timeMs - lastTimeMs_ > kPauseMilliseconds) {
        run_.clear();
    }
    // Updated on backspace too, so a backspace also keeps the run from timing out.
    lastTimeMs_ = timeMs;
    if (key == kBackspace) {
        if (!run_.empty()) {
            run_.pop_back();
        }
    } else {
        run_.push_back(key);
    }
    if (run_.empty()) {
        return std::nullopt;
    }
    // The first match in entry order wins: run "b" over {"Apple", "banana", "Berry"} gives 1.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (BeginsWith(entries[i], run_)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace vcl
