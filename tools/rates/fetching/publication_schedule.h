// When a source is looked at: every few minutes from the time it publishes
// a day's file until that file has come, for at most kFastLooksFor, and
// otherwise every kSlowLook (a file published early or late is still
// found) until its next publication. Each source's time and days are
// facts in its own time zone: a fixed offset from UTC, with the European
// Union's summer time where it keeps it; no time zone database.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "tools/rates/book/rate_sources.h"

namespace rates {

enum class DaylightSaving {
    None,
    // One hour more from the last Sunday of March to the last Sunday of
    // October, each at 01:00 UTC.
    European,
};

// Which day the file of a publication on day D is dated.
enum class CarriedDay {
    // D itself: the day the rates are fixed on.
    PublicationDay,
    // A day after D (the next business day, or further before holidays):
    // the day the rates take effect.
    LaterDay,
};

// The publishing days, one bit per weekday by std::chrono::weekday's
// c_encoding (Sunday 0, Monday 1, ... Saturday 6).
inline constexpr unsigned kMondayToFriday = 0b0111110;

struct PublicationFacts {
    // The standard time's offset from UTC.
    std::chrono::minutes utcOffset;
    DaylightSaving daylightSaving;
    // The local time by which the day's file is there, after midnight.
    std::chrono::minutes publishedAt;
    unsigned weekdays;
    CarriedDay carries;
};

// About 16:00 CET/CEST on TARGET days; the holidays are not known here: on
// one the fast looks run out and the slow ones take over.
inline constexpr PublicationFacts kEcbPublication{std::chrono::hours(1), DaylightSaving::European,
                                                  std::chrono::hours(16), kMondayToFriday,
                                                  CarriedDay::PublicationDay};
// The fixing is at 14:15 CET, but its data API has the day at about 16:00
// Oslo time.
inline constexpr PublicationFacts kNorgesBankPublication{
    std::chrono::hours(1), DaylightSaving::European, std::chrono::hours(16), kMondayToFriday,
    CarriedDay::PublicationDay};
// The next day's rates, set on business days at about 15:30 Moscow time
// (UTC+3 all year).
inline constexpr PublicationFacts kBankOfRussiaPublication{
    std::chrono::hours(3), DaylightSaving::None, std::chrono::hours(15) + std::chrono::minutes(30),
    kMondayToFriday, CarriedDay::LaterDay};

// The facts of a source at its own address; none for one without a
// schedule, looked at every refresh interval.
std::optional<PublicationFacts> PublicationOf(RatesSource source);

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
