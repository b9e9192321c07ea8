#include "tools/rates/fetching/judged_rates.h"

#include "tools/rates/fetching/rates_keeper.h"

namespace rates {

namespace {

std::shared_ptr<const RateHistory> Merged(const RateHistory* held, const RateHistory& fetched) {
    auto merged =
        held != nullptr ? std::make_shared<RateHistory>(*held) : std::make_shared<RateHistory>();
    merged->Merge(fetched);
    return merged;
}

}  // namespace

JudgedRates JudgeFetched(RatesSource source, const RateHistory& fetched, const RateHistory* held,
                         const SourceHistories& perEuro, const SourceHistories& quoted) {
    JudgedRates judged;
    judged.merged = Merged(held, fetched);
    judged.perEuro = PerEuroHistory(source, judged.merged);
    judged.leftOut = CrossCheck(source, *judged.perEuro, perEuro[IndexOf(source)].get(),
                                DaysOf(fetched), perEuro);
    if (judged.leftOut.empty()) {
        return judged;
    }
    judged.kept = WithoutLeftOut(source, fetched, judged.leftOut);
    judged.merged = Merged(held, judged.kept);
    judged.perEuro = PerEuroHistory(source, judged.merged);
    for (const RatesSourceFacts& facts : kRatesSourceFacts) {
        const std::shared_ptr<const RateHistory>& theirs = quoted[IndexOf(facts.source)];
        if (facts.source == source || theirs == nullptr) {
            continue;
        }
        for (const LeftOutRate& rate : judged.leftOut) {
            if (rate.source == facts.source) {
                auto without = std::make_shared<const RateHistory>(
                    WithoutLeftOut(facts.source, *theirs, judged.leftOut));
                judged.othersPerEuro[IndexOf(facts.source)] =
                    without->Empty() ? nullptr : PerEuroHistory(facts.source, without);
                judged.othersQuoted[IndexOf(facts.source)] = std::move(without);
                break;
            }
        }
    }
    return judged;
}

}  // namespace rates
