// Whether a downloaded rates file may replace the rates served.
#pragma once

#include <optional>
#include <string>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/served_rates.h"

namespace rates {

// Why `fetched` (read by the same reader as every rates file, so well
// formed) must not be served after `served`, or nothing when it may: its
// newest date is older than the one served, a currency of the served
// newest day has no rate on its newest day, or a rate is not a positive
// finite number.
std::optional<std::string> RefusalOf(const RateHistory& fetched, const ServedRates& served);

}  // namespace rates
