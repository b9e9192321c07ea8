// What the rates service's fuzz targets check of rates that a reader took:
// every day a real date, every code three capital letters, every rate
// positive and finite. Anything else is a finding.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "fuzz/fuzz_input.h"
#include "tools/rates/book/daily_rates.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"

namespace fuzzing {

inline void RequireSoundRates(const rates::RateHistory& history) {
    if (history.Empty()) {
        return;
    }
    for (std::optional<std::string> day = history.NewestDate(); day;
         day = history.DayOnOrBefore(rates::DaysBefore(*day, 1))) {
        Require(rates::IsIsoDate(*day));
        const std::optional<rates::PerEuroRates> dayRates = history.RatesOn(*day);
        Require(dayRates.has_value());
        for (const auto& [code, rate] : *dayRates) {
            Require(rates::IsCurrencyCode(code));
            Require(std::isfinite(rate) && rate > 0);
        }
    }
}

}  // namespace fuzzing
