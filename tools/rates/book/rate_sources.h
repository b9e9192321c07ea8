// The sources of the rates and the order in which they answer. For each
// currency and day the sources are asked in the order of RatesSource, with
// the fixed pegs between the ECB and Norges Bank: the first that has a rate
// for the currency on that day, or on one of the kRateWindowDays days before
// it, gives it. Every source's rates are held as units per euro, each turned
// into that through the source's own euro quote of the same day.
#pragma once

#include <array>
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
};

inline constexpr std::array<RatesSourceFacts, kRatesSourceCount> kRatesSourceFacts = {{
    {RatesSource::Ecb, "ecb", "European Central Bank",
     "free reuse with the source named (ECB statistics reuse policy)",
     "TARGET working days, about 16:00 CET", "1999-01-04", true},
    {RatesSource::NorgesBank, "norges-bank", "Norges Bank",
     "free reuse with Norges Bank named (open data terms)",
     "Norwegian business days, fixed at 14:15 CET", "1999-01-04", true},
    {RatesSource::BankOfRussia, "bank-of-russia", "Bank of Russia",
     "free reuse with the Bank of Russia named", "Russian business days, for the next day",
     "1999-01-04", true},
    {RatesSource::Snapshots, "snapshots", "shipped aggregated market snapshots",
     "public domain (CC0 1.0)", "shipped with the service", "2024-03-02", false},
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

}  // namespace rates
