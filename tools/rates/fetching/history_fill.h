// Which days of a source's history the data directory lacks, in pieces of
// at most a calendar year each, or fewer days where the source says so: on a source's first contact
// its whole history from its first day, after a time without it the days missed.
#pragma once

#include <string>
#include <vector>

#include "tools/rates/book/rate_sources.h"
#include "tools/rates/fetching/saved_rates.h"

namespace rates {

struct HistoryPiece {
    // As in RatesSourceAdapter::HistorySeries.
    std::string series;
    std::string from;
    std::string to;

    bool operator==(const HistoryPiece&) const = default;
};

// The pieces of each of a source's `series` between `firstDay` and `through`
// that no file of `covered` covers: a history piece covers its days for its
// series, a daily file its day for every series. Runs of at most
// kRateWindowDays uncovered days (weekends, holidays, the days between two
// daily files) need no fill, since the rates before them answer for them.
// Each piece spans `maxPieceDays` days at most (1 or more). Oldest first,
// series by series.
std::vector<HistoryPiece> LackingPieces(const std::vector<std::string>& series,
                                        const std::vector<SavedFile>& covered,
                                        const std::string& firstDay, const std::string& through,
                                        int maxPieceDays);

}  // namespace rates
