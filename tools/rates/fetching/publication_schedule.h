// When a source is looked at: every few minutes from the time it publishes
// a day's file until that file has come, for at most kFastLooksFor, and
// otherwise every kSlowLook (a file published early or late is still
// found) until its next publication. Each source's time and days are
// facts of its own (publication_facts.h).
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "tools/rates/book/publication_facts.h"

namespace rates {

// Between the looks from the publication time until the day's file has come.
inline constexpr std::chrono::minutes kFastLook{3};
// How long after the publication time the fast looks go on at most.
inline constexpr std::chrono::minutes kFastLooksFor{90};
// Between the looks otherwise.
inline constexpr std::chrono::hours kSlowLook{3};

// The offset from UTC of the source's local time at `when`.
std::chrono::minutes UtcOffsetAt(const PublicationFacts& facts,
                                 std::chrono::system_clock::time_point when);

// When, by UTC, the source publishes on the local day `day` (whether it
// publishes that day or not).
std::chrono::sys_seconds PublicationOn(const PublicationFacts& facts, std::chrono::sys_days day);

// When the source is looked at next after a look at `now` that left
// `newestHeld` (YYYY-MM-DD; empty for none) its newest day. After a failed
// look, `retryAfter` is the backoff's wait: the next look then comes after
// it, but never after the one the schedule would give.
std::chrono::system_clock::time_point NextLook(
    const PublicationFacts& facts, std::chrono::system_clock::time_point now,
    std::string_view newestHeld,
    std::optional<std::chrono::milliseconds> retryAfter = std::nullopt);

}  // namespace rates
