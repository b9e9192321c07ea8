#include "tools/rates/fetching/judged_rates.h"

#include <map>
#include <optional>
#include <string>

#include "tools/rates/fetching/rates_keeper.h"

namespace rates {

namespace {

std::shared_ptr<const RateHistory> Merged(const RateHistory* held, const RateHistory& fetched) {
    auto merged =
        held != nullptr ? std::make_shared<RateHistory>(*held) : std::make_shared<RateHistory>();
    merged->Merge(fetched);
    return merged;
}

// Adds to `takenOut` the rates of `source` (with `facts`) that `before`
// holds on the days `leftOut` names of it and `after` lacks or holds
// otherwise.
void AddTakenOut(RatesSource source, const RatesSourceFacts& facts, const RateHistory& before,
                 const RateHistory& after, const std::vector<LeftOutRate>& leftOut,
                 std::vector<TakenOutRate>& takenOut) {
    // Each day named, and whether it went whole, as WithoutLeftOut takes it.
    std::map<std::string, bool> days;
    for (const LeftOutRate& rate : leftOut) {
        if (rate.source == source) {
            const bool wholeDay = rate.wholeDay || (!facts.quoteCurrency.empty() &&
                                                    rate.currency == facts.quoteCurrency);
            days[rate.day] = days[rate.day] || wholeDay;
        }
    }
    for (const auto& [day, wholeDay] : days) {
        const std::optional<PerEuroRates> given = before.RatesOn(day);
        if (!given) {
            continue;
        }
        const std::optional<PerEuroRates> kept = after.RatesOn(day);
        for (const auto& [code, rate] : *given) {
            const bool stays = kept && kept->contains(code) && kept->at(code) == rate;
            if (!stays) {
                takenOut.push_back({source, day, code, rate, wholeDay});
            }
        }
    }
}

}  // namespace

JudgedRates JudgeFetched(RatesSource source, const RateHistory& fetched, const RateHistory* held,
                         const SourceHistories& perEuro, const SourceHistories& quoted) {
    const SourceOrder& order = perEuro.Order();
    JudgedRates judged{{},
                       {},
                       {},
                       {},
                       SourceHistories(perEuro.SharedOrder()),
                       SourceHistories(perEuro.SharedOrder()),
                       {}};
    judged.merged = Merged(held, fetched);
    judged.perEuro = PerEuroHistory(order.FactsOf(source), judged.merged);
    judged.leftOut =
        CrossCheck(source, *judged.perEuro, perEuro[source].get(), DaysOf(fetched), perEuro);
    if (judged.leftOut.empty()) {
        return judged;
    }
    judged.kept = WithoutLeftOut(source, order.FactsOf(source), fetched, judged.leftOut);
    judged.merged = Merged(held, judged.kept);
    judged.perEuro = PerEuroHistory(order.FactsOf(source), judged.merged);
    AddTakenOut(source, order.FactsOf(source), fetched, *judged.merged, judged.leftOut,
                judged.takenOut);
    for (std::size_t index = 0; index < quoted.Count(); ++index) {
        const RatesSource other{index};
        const std::shared_ptr<const RateHistory>& theirs = quoted[other];
        if (other == source || theirs == nullptr) {
            continue;
        }
        for (const LeftOutRate& rate : judged.leftOut) {
            if (rate.source == other) {
                const RatesSourceFacts& facts = order.FactsOf(other);
                auto without = std::make_shared<const RateHistory>(
                    WithoutLeftOut(other, facts, *theirs, judged.leftOut));
                AddTakenOut(other, facts, *theirs, *without, judged.leftOut, judged.takenOut);
                judged.othersPerEuro[other] =
                    without->Empty() ? nullptr : PerEuroHistory(facts, without);
                judged.othersQuoted[other] = std::move(without);
                break;
            }
        }
    }
    return judged;
}

}  // namespace rates
