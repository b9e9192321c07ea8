// A fetched file's rates judged against the other sources' and made ready
// to serve: what passes merged into the source's rates, what is left out
// named, and the other sources' rates that stood apart taken away.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"
#include "tools/rates/fetching/cross_check.h"

namespace rates {

// A rate that judging took out of the rates it would have taken, as its
// source quotes it: what a saved file of that source must no longer give.
struct TakenOutRate {
    RatesSource source;
    std::string day;
    std::string currency;
    double quoted = 0;
    // Taken out with the whole of its day (its scale off, or its source's
    // euro row), not for itself.
    bool wholeDay = false;
};

struct JudgedRates {
    // What is left out, of the file's source or of another.
    std::vector<LeftOutRate> leftOut;
    // The file's rates without what was left out, as the source quotes them;
    // empty when nothing was.
    RateHistory kept;
    // The source's rates with `kept` merged in: as it quotes them, and per euro.
    std::shared_ptr<const RateHistory> merged;
    std::shared_ptr<const RateHistory> perEuro;
    // For each other source with a rate left out, its rates without it: as
    // it quotes them, and per euro; null for the others.
    SourceHistories othersQuoted;
    SourceHistories othersPerEuro;
    // Each rate that `merged` and `othersQuoted` lack or hold otherwise
    // for what was left out: of the file's source, each of the file's rates
    // that `merged` does not hold as the file gives it; of another, each of
    // its rates that `othersQuoted` no longer holds.
    std::vector<TakenOutRate> takenOut;
};

// Judges `fetched` (a file of `source`, as it quotes its rates) with
// CrossCheck against `held` (the rates of `source` taken so far, as it
// quotes them; null for none) and every source's rates served, `perEuro`,
// whose `quoted` forms they were made from.
JudgedRates JudgeFetched(RatesSource source, const RateHistory& fetched, const RateHistory* held,
                         const SourceHistories& perEuro, const SourceHistories& quoted);

}  // namespace rates
