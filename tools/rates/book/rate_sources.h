// The sources of the rates and the order in which they answer. For each
// currency and day the sources are asked in the order of RatesSource, with
// the fixed pegs between the ECB and Norges Bank: the first that has a rate
// for the currency on that day, or on one of the kRateWindowDays days before
// it, gives it. Every source's rates are held as units per euro, each turned
// into that through the source's own euro quote of the same day.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "tools/rates/book/rate_history.h"

namespace rates {

enum class RatesSource : std::size_t {
    Ecb,
    NorgesBank,
    BankOfRussia,
    // Aggregated market snapshots shipped with the service: only for what no
    // central bank has near the day.
    Snapshots,
};

inline constexpr std::size_t kRatesSourceCount = 4;

// A rate answers for its day and this many days after it.
inline constexpr int kRateWindowDays = 7;

struct RatesSourceFacts {
    RatesSource source;
    // On the command line (--source NAME=URL), in the log and in /healthz.
    std::string_view name;
    std::string_view publisher;
    std::string_view terms;
    std::string_view publication;
    // The first day of its data that the service takes.
    std::string_view firstDay;
    // Official sources check each other's files; the snapshots take no part.
    bool official;
    // How many days after today's date by UTC its newest day may be: a day
    // later than that cannot have been published yet, and is never served.
    int daysAheadAtMost;
};

// How far ahead each may date a day: the ECB and Norges Bank date their rates
// by the day they fix them, in the afternoon of Central European time, when
// the date by UTC is the same; one day more leaves room for clocks and time
// zones. The Bank of Russia dates its rates by the day they take effect, set
// the business day before: a Friday's for the Saturday, and before long
// holidays one set for all of them (on 28 December 2024 for 29 December to 9
// January); fourteen days holds the longest such run with room to spare.
inline constexpr std::array<RatesSourceFacts, kRatesSourceCount> kRatesSourceFacts = {{
    {RatesSource::Ecb, "ecb", "European Central Bank",
     "free reuse with the source named (ECB statistics reuse policy)",
     "TARGET working days, about 16:00 CET", "1999-01-04", true, 1},
    {RatesSource::NorgesBank, "norges-bank", "Norges Bank",
     "free reuse with Norges Bank named (open data terms)",
     "Norwegian business days, fixed at 14:15 CET", "1999-01-04", true, 1},
    {RatesSource::BankOfRussia, "bank-of-russia", "Bank of Russia",
     "free reuse with the Bank of Russia named", "Russian business days, for the next day",
     "1999-01-04", true, 14},
    {RatesSource::Snapshots, "snapshots", "shipped aggregated market snapshots",
     "public domain (CC0 1.0)", "shipped with the service", "2024-03-02", false, 1},
}};

constexpr const RatesSourceFacts& FactsOf(RatesSource source) {
    return kRatesSourceFacts[static_cast<std::size_t>(source)];
}

// Each source's rates as units per euro, by day; null where a source has none.
using SourceHistories = std::array<std::shared_ptr<const RateHistory>, kRatesSourceCount>;

constexpr std::size_t IndexOf(RatesSource source) {
    return static_cast<std::size_t>(source);
}

// The date `days` days before an ISO date (YYYY-MM-DD, a real calendar date).
std::string DaysBefore(std::string_view isoDate, int days);
// How many days `later` is after `earlier` (both ISO dates, real calendar
// dates); negative when it is before.
int DaysBetween(std::string_view earlier, std::string_view later);

// The ISO date of `now` by UTC.
std::string DateOf(std::chrono::system_clock::time_point now);

// The latest day a file of `source` can be dated when today's date by UTC
// is `today`.
std::string LatestPublishableDay(RatesSource source, std::string_view today);

}  // namespace rates
