#include "tools/rates/fetching/rates_keeper.h"

#include <exception>

#include "tools/rates/fetching/keeper_core.h"
#include "tools/rates/sources/source_files.h"

namespace rates {

std::shared_ptr<const RateHistory> PerEuroHistory(RatesSource source,
                                                  std::shared_ptr<const RateHistory> quoted) {
    if (source == RatesSource::Ecb || source == RatesSource::Snapshots) {
        return quoted;
    }
    return std::make_shared<const RateHistory>(PerEuroOf(source, *quoted));
}

std::shared_ptr<const ServedRates> ServeQuoted(const SourceHistories& quoted,
                                               const std::optional<std::string>& date,
                                               std::string origin,
                                               std::shared_ptr<const SourceHealth> health) {
    SourceHistories perEuro;
    for (const RatesSourceFacts& facts : kRatesSourceFacts) {
        const std::shared_ptr<const RateHistory>& history = quoted[IndexOf(facts.source)];
        if (history == nullptr || history->Empty()) {
            continue;
        }
        std::shared_ptr<const RateHistory> converted = PerEuroHistory(facts.source, history);
        if (!converted->Empty()) {
            perEuro[IndexOf(facts.source)] = std::move(converted);
        }
    }
    return std::make_shared<const ServedRates>(std::move(perEuro), date, std::move(origin),
                                               std::move(health));
}

RatesKeeper::RatesKeeper(KeeperSettings settings, SourceHistories quoted, MakeFetcher makeFetcher,
                         Publish publish, Current current, Log log)
    : core_(std::make_shared<Core>()) {
    core_->settings = std::move(settings);
    core_->quoted = std::move(quoted);
    core_->publish = std::move(publish);
    core_->current = std::move(current);
    core_->log = std::move(log);
    makeFetcher_ = std::move(makeFetcher);
}

RatesKeeper::~RatesKeeper() {
    Stop();
}

void RatesKeeper::Start() {
    if (!threads_.empty() || !makeFetcher_) {
        return;
    }
    for (const RatesSourceFacts& facts : kRatesSourceFacts) {
        if (!facts.official || core_->settings.addresses[IndexOf(facts.source)].empty()) {
            continue;
        }
        std::unique_ptr<RatesFetcher> fetcher = makeFetcher_();
        {
            const std::lock_guard lock(core_->mutex);
            ++core_->running;
        }
        threads_.emplace_back([core = core_, source = facts.source,
                               fetcher = std::shared_ptr<RatesFetcher>(std::move(fetcher))] {
            KeepSource(source, core, fetcher);
            const std::lock_guard lock(core->mutex);
            --core->running;
            core->wake.notify_all();
        });
    }
}

void RatesKeeper::Stop() {
    {
        const std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        core_->cancelled = true;
    }
    core_->wake.notify_all();
    if (threads_.empty()) {
        return;
    }
    std::unique_lock lock(core_->mutex);
    const bool ended =
        core_->wake.wait_for(lock, kStopGrace, [this] { return core_->running == 0; });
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
    const std::lock_guard lock(core_->mutex);
    if (core_->stopping) {
        return;
    }
    try {
        KeptRates fresh = load();
        core_->quoted = std::move(fresh.quoted);
        core_->publish(fresh.served);
        core_->log(fresh.served->Summary());
    } catch (const std::exception& error) {
        core_->log("cannot reload the rates: " + std::string(error.what()) + "; still serving " +
                   core_->current()->NewestDate());
    }
}

}  // namespace rates
