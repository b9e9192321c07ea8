#include "tools/rates/fetching/fetched_rates_check.h"

#include <cmath>

namespace rates {

std::optional<std::string> RefusalOf(const RateHistory& fetched, const ServedRates& served) {
    if (fetched.Empty()) {
        return "no dated rates in it";
    }
    const std::string& date = fetched.NewestDate();
    if (date < served.NewestDate()) {
        return "its date " + date + " is older than the " + served.NewestDate() + " served";
    }
    // The readers refuse any rate that is no positive decimal of at most 12
    // whole digits; the day served is looked at once more all the same.
    const std::optional<PerEuroRates> newest = fetched.RatesOn(date);
    for (const auto& [code, rate] : *newest) {
        if (!std::isfinite(rate) || rate <= 0) {
            return "the rate of " + code + " on " + date + " is no positive number";
        }
    }
    if (const RateHistory* history = served.History()) {
        if (const std::optional<PerEuroRates> last = history->RatesOn(served.NewestDate())) {
            for (const auto& [code, rate] : *last) {
                if (!newest->contains(code)) {
                    return "it has no rate for " + code + " on " + date;
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace rates
