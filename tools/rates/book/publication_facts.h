// When a source publishes: the time and days of its daily file in its own
// time zone, a fixed offset from UTC with the European Union's summer time
// where it keeps it, and which day that file is dated. A fact of each source
// (rate_sources.h); the fetching's schedule goes by it.
#pragma once

#include <chrono>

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

}  // namespace rates
