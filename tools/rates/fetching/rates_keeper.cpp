#include "tools/rates/fetching/rates_keeper.h"

#include <exception>
#include <stdexcept>

#include "tools/rates/fetching/keeper_core.h"
#include "tools/rates/sources/source_files.h"

namespace rates {

std::shared_ptr<const RateHistory> PerEuroHistory(const RatesSourceFacts& facts,
                                                  std::shared_ptr<const RateHistory> quoted) {
    if (facts.quoteCurrency.empty()) {
        return quoted;
    }
    return std::make_shared<const RateHistory>(PerEuroOf(facts, *quoted));
}

std::shared_ptr<const ServedRates> SnapshotOfQuoted(const SourceHistories& quoted,
                                                    const std::optional<std::string>& date,
                                                    std::string origin,
                                                    std::shared_ptr<const SourceHealth> health) {
    SourceHistories perEuro(quoted.SharedOrder());
    for (std::size_t index = 0; index < quoted.Count(); ++index) {
        const RatesSource source{index};
        const std::shared_ptr<const RateHistory>& history = quoted[source];
        if (history == nullptr || history->Empty()) {
            continue;
        }
        std::shared_ptr<const RateHistory> converted =
            PerEuroHistory(quoted.Order().FactsOf(source), history);
        if (!converted->Empty()) {
            perEuro[source] = std::move(converted);
        }
    }
    return std::make_shared<const ServedRates>(std::move(perEuro), date, std::move(origin),
                                               std::move(health));
}

RatesKeeper::RatesKeeper(KeeperSettings settings, SourceHistories quoted, MakeFetcher makeFetcher,
                         Publish publish, Current current, Log log)
    : shared_(std::make_shared<Shared>(std::move(quoted))) {
    if (shared_->quoted.SharedOrder() != settings.registry->Order()) {
        throw std::invalid_argument("the rates kept are not in the order of the keeper's sources");
    }
    shared_->settings = std::move(settings);
    shared_->publish = std::move(publish);
    shared_->current = std::move(current);
    shared_->log = std::move(log);
    makeFetcher_ = std::move(makeFetcher);
}

RatesKeeper::~RatesKeeper() {
    Stop();
}

void RatesKeeper::Start() {
    if (!threads_.empty() || !makeFetcher_) {
        return;
    }
    const SourceRegistry& registry = *shared_->settings.registry;
    for (const RatesSource source : registry.All()) {
        if (!registry[source].Facts().official ||
            shared_->settings.addresses.size() <= source.index ||
            shared_->settings.addresses[source.index].empty()) {
            continue;
        }
        std::unique_ptr<RatesFetcher> fetcher = makeFetcher_();
        {
            const std::lock_guard lock(shared_->mutex);
            ++shared_->running;
        }
        threads_.emplace_back([shared = shared_, source,
                               fetcher = std::shared_ptr<RatesFetcher>(std::move(fetcher))] {
            KeepSource(source, shared, fetcher);
            const std::lock_guard lock(shared->mutex);
            --shared->running;
            shared->wake.notify_all();
        });
    }
}

void RatesKeeper::Stop() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->cancelled = true;
    }
    shared_->wake.notify_all();
    if (threads_.empty()) {
        return;
    }
    std::unique_lock lock(shared_->mutex);
    const bool ended =
        shared_->wake.wait_for(lock, kStopGrace, [this] { return shared_->running == 0; });
    lock.unlock();
    for (std::thread& thread : threads_) {
        if (ended) {
            thread.join();
        } else {
            // A fetch that does not give up at once (a system call that
            // waits out its own time-out) ends on its own; it changes
            // nothing then.
            thread.detach();
        }
    }
    threads_.clear();
}

void RatesKeeper::Reload(const std::function<KeptRates()>& load) {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) {
        return;
    }
    try {
        KeptRates fresh = load();
        shared_->quoted = std::move(fresh.quoted);
        shared_->publish(fresh.served);
        shared_->log(fresh.served->Summary());
    } catch (const std::exception& error) {
        shared_->log("cannot reload the rates: " + std::string(error.what()) + "; still serving " +
                     shared_->current()->NewestDate());
    }
}

}  // namespace rates
