// A rate of a source, or a whole day of them, that the cross-check of the
// sources left out: what the fetching tells the health of its source, and
// what /sources shows of it.
#pragma once

#include <string>
#include <vector>

#include "tools/rates/book/rate_sources.h"

namespace rates {

// A rate that one left out was compared with: another source's near the
// day, or the source's own of a day around it. Units per euro.
struct ComparedRate {
    RatesSource source;
    double rate = 0;
    std::string day;
};

struct RefusedRate {
    std::string day;
    // For a whole day, the currency at the median of those shared.
    std::string currency;
    bool wholeDay = false;
    // Its rate and the one it was judged by: the other source's, or the
    // median of several. Units per euro.
    double rate = 0;
    double otherRate = 0;
    // Every rate that went into `otherRate`.
    std::vector<ComparedRate> compared;
    // As the log line says it.
    std::string text;
};

}  // namespace rates
