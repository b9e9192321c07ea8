// What the threads of a RatesKeeper share (RatesKeeper::Shared): every
// source's quoted rates, the one lock of the step that puts new rates in
// place, and the stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "tools/rates/fetching/rates_keeper.h"

namespace rates {

struct RatesKeeper::Shared {
    explicit Shared(SourceHistories kept) : quoted(std::move(kept)) {}

    KeeperSettings settings;
    Publish publish;
    Current current;
    Log log;

    // Held while the rates are changed and while a thread looks at
    // `stopping`; never during a fetch. One source's change (take the
    // current rates, replace that source's, build, publish) is thus never
    // lost to another's.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    // Threads not yet ended.
    std::size_t running = 0;
    std::atomic<bool> cancelled{false};
    // Each source's rates as it quotes them, in the order of settings.registry.
    SourceHistories quoted;
};

// Runs one source's fetching until the stop; a thread of its own.
void KeepSource(RatesSource source, const std::shared_ptr<RatesKeeper::Shared>& shared,
                const std::shared_ptr<RatesFetcher>& fetcher);

}  // namespace rates
