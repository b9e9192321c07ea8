#include "tools/rates/fetching/cross_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/rates/book/catalogue_codes.h"

namespace rates {

namespace {

std::string Figure(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", rate);
    return text;
}

}  // namespace

std::string SourceDisagreement::Describe(RatesSource source) const {
    return std::string(FactsOf(source).name) + "'s " + currency + " " + Figure(rate) +
           " per euro on " + day + ", " + std::string(FactsOf(other).name) + "'s " +
           Figure(otherRate) + " of " + otherDay;
}

std::vector<std::string> DaysOf(const RateHistory& history) {
    std::vector<std::string> days;
    if (history.Empty()) {
        return days;
    }
    days.reserve(history.DayCount());
    for (std::optional<std::string> day = history.NewestDate(); day;
         day = history.DayOnOrBefore(DaysBefore(*day, 1))) {
        days.push_back(*day);
    }
    std::reverse(days.begin(), days.end());
    return days;
}

std::optional<SourceDisagreement> CrossCheck(RatesSource source, const RateHistory& perEuro,
                                             const std::vector<std::string>& days,
                                             const SourceHistories& others) {
    for (const RatesSourceFacts& facts : kRatesSourceFacts) {
        const RateHistory* other = others[IndexOf(facts.source)].get();
        if (facts.source == source || !facts.official || other == nullptr || other->Empty()) {
            continue;
        }
        for (const std::string& code : CatalogueCodes()) {
            // Every source's EUR is 1.
            if (code == "EUR" || !perEuro.Codes().contains(code) ||
                !other->Codes().contains(code)) {
                continue;
            }
            std::vector<std::pair<double, SourceDisagreement>> compared;
            for (const std::string& day : days) {
                const std::optional<DatedRate> rate = perEuro.RateOnOrBefore(code, day, day);
                if (!rate) {
                    continue;
                }
                const std::optional<DatedRate> theirs =
                    other->RateOnOrBefore(code, day, DaysBefore(day, kRateWindowDays));
                if (!theirs) {
                    continue;
                }
                compared.emplace_back(rate->rate / theirs->rate,
                                      SourceDisagreement{code, rate->rate, day, facts.source,
                                                         theirs->rate, theirs->date});
            }
            if (compared.empty()) {
                continue;
            }
            const auto median = compared.begin() + static_cast<std::ptrdiff_t>(compared.size() / 2);
            std::nth_element(compared.begin(), median, compared.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            if (!(std::abs(median->first - 1) <= kMaxSourceDisagreement)) {
                return median->second;
            }
        }
    }
    return std::nullopt;
}

}  // namespace rates
