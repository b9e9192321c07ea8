// The official sources checked against each other before a fetched file is
// taken: a unit multiplier read wrongly or a decimal comma taken for a
// separator puts a source's rates far from the others'.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"

namespace rates {

// Two sources' rates of one currency further apart than this refuse a file.
inline constexpr double kMaxSourceDisagreement = 0.05;

struct SourceDisagreement {
    std::string currency;
    // The file's rate (units per euro) and its day.
    double rate = 0;
    std::string day;
    RatesSource other = RatesSource::Ecb;
    // The other source's rate and the day it is of.
    double otherRate = 0;
    std::string otherDay;

    // "norges-bank's USD 11.07 per euro on 2026-05-28, ecb's 1.1074 of 2026-05-28"
    std::string Describe(RatesSource source) const;
};

// Compares the rates `perEuro` of `source` on `days` (the days of the file,
// units per euro) with every other official source of `others` (units per
// euro; the snapshots and `source` itself take no part), for each currency of
// the tool's catalogue that both have: with the other's rate of the same
// day, else of its nearest earlier day within kRateWindowDays. For each
// currency and other source, the day whose ratio is the median of the days
// compared stands for the file, so that a file of many days is judged by
// what it says throughout, not by one day on which the markets moved; a file
// of one day is judged by that day. Nothing when all agree within
// kMaxSourceDisagreement, else the first disagreement found.
std::optional<SourceDisagreement> CrossCheck(RatesSource source, const RateHistory& perEuro,
                                             const std::vector<std::string>& days,
                                             const SourceHistories& others);

// The days of `history`, oldest first.
std::vector<std::string> DaysOf(const RateHistory& history);

}  // namespace rates
