#include "tools/rates/fetching/fetched_rates_check.h"

#include <cmath>

namespace rates {

namespace {

std::optional<std::string> NonPositiveRateOf(const RateHistory& fetched) {
    if (fetched.Empty()) {
        return std::nullopt;
    }
    for (std::optional<std::string> day = fetched.NewestDate(); day;
         day = fetched.DayOnOrBefore(DaysBefore(*day, 1))) {
        const std::optional<PerEuroRates> rates = fetched.RatesOn(*day);
        for (const auto& [code, rate] : *rates) {
            if (!std::isfinite(rate) || rate <= 0) {
                return "the rate of " + code + " on " + *day + " is no positive number";
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> RefusalOf(const RateHistory& fetched, const RateHistory* held) {
    if (fetched.Empty()) {
        return "no dated rates in it";
    }
    const std::string& date = fetched.NewestDate();
    if (held != nullptr && !held->Empty() && date < held->NewestDate()) {
        return "its date " + date + " is older than the " + held->NewestDate() + " served";
    }
    // The readers refuse any rate that is no positive decimal; every day is
    // looked at once more all the same.
    if (std::optional<std::string> refusal = NonPositiveRateOf(fetched)) {
        return refusal;
    }
    if (held != nullptr && !held->Empty()) {
        const std::optional<PerEuroRates> newest = fetched.RatesOn(date);
        const std::optional<PerEuroRates> last = held->RatesOn(held->NewestDate());
        for (const auto& [code, rate] : *last) {
            if (!newest->contains(code)) {
                return "it has no rate for " + code + " on " + date;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> RefusalOf(const RateHistory& fetched, const ServedRates& served) {
    if (!fetched.Empty() && fetched.NewestDate() < served.NewestDate()) {
        return "its date " + fetched.NewestDate() + " is older than the " + served.NewestDate() +
               " served";
    }
    return RefusalOf(fetched, served.History());
}

std::optional<std::string> UnpublishedDayOf(const RateHistory& fetched, RatesSource source,
                                            std::string_view today) {
    if (fetched.Empty()) {
        return std::nullopt;
    }
    const std::string latest = LatestPublishableDay(source, today);
    if (fetched.NewestDate() <= latest) {
        return std::nullopt;
    }
    return "its day " + fetched.NewestDate() + " is later than " +
           std::string(FactsOf(source).name) + " can have published by " + std::string(today) +
           " (" + latest + " at the latest)";
}

std::optional<std::string> PieceRefusalOf(const RateHistory& fetched, std::string_view from,
                                          std::string_view to) {
    if (!fetched.Empty() && (fetched.OldestDate() < from || fetched.NewestDate() > to)) {
        return "its days " + fetched.OldestDate() + " to " + fetched.NewestDate() +
               " are not all within the " + std::string(from) + " to " + std::string(to) +
               " asked for";
    }
    return NonPositiveRateOf(fetched);
}

}  // namespace rates
