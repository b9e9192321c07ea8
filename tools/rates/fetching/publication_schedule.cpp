#include "tools/rates/fetching/publication_schedule.h"

#include "tools/rates/book/rate_sources.h"

#include <algorithm>
#include <string>

namespace rates {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::sys_days;
using std::chrono::sys_seconds;
using std::chrono::system_clock;

// Publications this many days back are still looked for: more than a week,
// so that the last one before a long pause is found.
constexpr int kDaysBack = 8;
// And this many ahead: beyond the longest run of days whose files a
// source can have given at once.
constexpr int kDaysAhead = 31;

bool InEuropeanSummer(sys_seconds when) {
    using namespace std::chrono;
    const year inYear = year_month_day(floor<days>(when)).year();
    const sys_seconds begins = sys_days(inYear / March / Sunday[last]) + hours(1);
    const sys_seconds ends = sys_days(inYear / October / Sunday[last]) + hours(1);
    return when >= begins && when < ends;
}

bool PublishesOn(const PublicationFacts& facts, sys_days day) {
    return (facts.weekdays >> std::chrono::weekday(day).c_encoding() & 1U) != 0;
}

// Whether the file published on `day` is held, by the day it carries.
bool HasCome(const PublicationFacts& facts, sys_days day, std::string_view newestHeld) {
    if (newestHeld.empty()) {
        return false;
    }
    const std::string published = DateOf(day);
    switch (facts.carries) {
        case CarriedDay::PublicationDay:
            return newestHeld >= published;
        case CarriedDay::LaterDay:
            return newestHeld > published;
    }
    return false;
}

// The look the schedule gives after a look at `now`.
system_clock::time_point ScheduledLook(const PublicationFacts& facts, system_clock::time_point now,
                                       std::string_view newestHeld) {
    const sys_days today = std::chrono::floor<days>(now + UtcOffsetAt(facts, now));
    // The latest publication time reached: looked at often until its file
    // has come, or until the fast looks have run out.
    for (int back = 0; back <= kDaysBack; ++back) {
        const sys_days day = today - days(back);
        if (!PublishesOn(facts, day) || PublicationOn(facts, day) > now) {
            continue;
        }
        if (!HasCome(facts, day, newestHeld) && now < PublicationOn(facts, day) + kFastLooksFor) {
            return now + kFastLook;
        }
        break;
    }
    // Else slowly, but at the next publication whose file is not held yet
    // (one that came early is passed over).
    const system_clock::time_point slow = now + kSlowLook;
    for (int ahead = 0; ahead <= kDaysAhead; ++ahead) {
        const sys_days day = today + days(ahead);
        if (!PublishesOn(facts, day) || PublicationOn(facts, day) <= now ||
            HasCome(facts, day, newestHeld)) {
            continue;
        }
        return std::min<system_clock::time_point>(slow, PublicationOn(facts, day));
    }
    return slow;
}

}  // namespace

std::chrono::minutes UtcOffsetAt(const PublicationFacts& facts, system_clock::time_point when) {
    if (facts.daylightSaving == DaylightSaving::European &&
        InEuropeanSummer(std::chrono::floor<std::chrono::seconds>(when))) {
        return facts.utcOffset + hours(1);
    }
    return facts.utcOffset;
}

sys_seconds PublicationOn(const PublicationFacts& facts, sys_days day) {
    const sys_seconds standard = day + facts.publishedAt - facts.utcOffset;
    // In summer the same local time comes an hour sooner by UTC. (A local
    // time that comes twice is taken the first time, one that is skipped
    // as the hour after.)
    if (facts.daylightSaving == DaylightSaving::European && InEuropeanSummer(standard - hours(1))) {
        return standard - hours(1);
    }
    return standard;
}

system_clock::time_point NextLook(const PublicationFacts& facts, system_clock::time_point now,
                                  std::string_view newestHeld,
                                  std::optional<std::chrono::milliseconds> retryAfter) {
    const system_clock::time_point scheduled = ScheduledLook(facts, now, newestHeld);
    if (!retryAfter) {
        return scheduled;
    }
    return std::min<system_clock::time_point>(scheduled, now + *retryAfter);
}

}  // namespace rates
