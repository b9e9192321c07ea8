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
    const SourceOrder& order = perEuro.Order();
    JudgedRates judged{{},
                       {},
                       {},
                       {},
                       SourceHistories(perEuro.SharedOrder()),
                       SourceHistories(perEuro.SharedOrder())};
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
