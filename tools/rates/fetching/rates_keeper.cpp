#include "tools/rates/fetching/rates_keeper.h"

#include <algorithm>
#include <exception>

#include "tools/rates/fetching/fetched_rates_check.h"
#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

std::string Seconds(std::chrono::milliseconds time) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(time).count();
    return std::to_string(std::max<long long>(whole, 1)) + " s";
}

}  // namespace

// What the fetching thread uses. A stop that gives up waiting for the thread
// leaves it this, and it touches nothing else once `stopping` is set.
struct RatesKeeper::Shared {
    KeeperSettings settings;
    std::unique_ptr<RatesFetcher> fetcher;
    Publish publish;
    Current current;
    Log log;

    // Held while the rates are changed and while the thread looks at
    // `stopping`; never during a fetch.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool ended = false;
    std::atomic<bool> cancelled{false};

    // Runs on the fetching thread.
    void Run() {
        std::chrono::milliseconds delay{0};
        std::chrono::milliseconds backoff =
            std::min<std::chrono::milliseconds>(kFirstRetry, settings.interval);
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (wake.wait_for(lock, delay, [this] { return stopping; })) {
                break;
            }
            FetchRequest request;
            request.url = settings.source;
            request.validators = settings.validators;
            lock.unlock();
            FetchResult result;
            try {
                result = fetcher->Fetch(request, cancelled);
            } catch (const std::exception& error) {
                result.problem = error.what();
            }
            lock.lock();
            if (stopping) {
                break;
            }
            bool taken = false;
            switch (result.outcome) {
                case FetchOutcome::NotModified:
                    taken = true;
                    break;
                case FetchOutcome::Fetched:
                    taken = Take(result);
                    break;
                case FetchOutcome::Failed:
                    log("cannot fetch " + settings.source + ": " + result.problem +
                        "; next try in " + Seconds(backoff));
                    break;
            }
            if (taken) {
                delay = settings.interval;
                backoff = std::min<std::chrono::milliseconds>(kFirstRetry, settings.interval);
            } else {
                delay = backoff;
                backoff = std::min(backoff * 2, settings.interval);
            }
        }
        ended = true;
        wake.notify_all();
    }

    // Checks, saves and serves a fetched file; false when it was refused.
    // Called with `mutex` held.
    bool Take(const FetchResult& result) {
        const std::shared_ptr<const ServedRates> served = current();
        try {
            RateHistory fetched;
            LoadRatesBytes(result.body, "the file", fetched);
            if (const std::optional<std::string> refusal = RefusalOf(fetched, *served)) {
                log("refused " + settings.source + ": " + *refusal + "; still serving " +
                    served->NewestDate());
                return false;
            }
            auto history = served->History() != nullptr
                               ? std::make_shared<RateHistory>(*served->History())
                               : std::make_shared<RateHistory>();
            history->Merge(fetched);
            auto fresh = std::make_shared<const ServedRates>(std::move(history), settings.date,
                                                             settings.source);
            Save(result, fetched.NewestDate());
            publish(fresh);
            log(fresh->Summary());
            return true;
        } catch (const std::exception& error) {
            log("refused " + settings.source + ": " + error.what() + "; still serving " +
                served->NewestDate());
            return false;
        }
    }

    // A file that cannot be saved is served all the same; only its
    // validators are forgotten, so the next fetch takes it again.
    void Save(const FetchResult& result, const std::string& date) {
        if (!settings.dataDirectory) {
            settings.validators = result.validators;
            return;
        }
        try {
            SaveRatesFile(*settings.dataDirectory, result.body, date);
            SaveValidators(*settings.dataDirectory, {settings.source, date, result.validators});
            settings.validators = result.validators;
        } catch (const std::exception& error) {
            settings.validators = {};
            log("cannot save the rates of " + date + ": " + error.what());
        }
    }
};

RatesKeeper::RatesKeeper(KeeperSettings settings, std::unique_ptr<RatesFetcher> fetcher,
                         Publish publish, Current current, Log log)
    : shared_(std::make_shared<Shared>()) {
    shared_->settings = std::move(settings);
    shared_->fetcher = std::move(fetcher);
    shared_->publish = std::move(publish);
    shared_->current = std::move(current);
    shared_->log = std::move(log);
}

RatesKeeper::~RatesKeeper() {
    Stop();
}

void RatesKeeper::Start() {
    if (shared_->settings.source.empty() || shared_->fetcher == nullptr || thread_.joinable()) {
        return;
    }
    thread_ = std::thread([shared = shared_] { shared->Run(); });
}

void RatesKeeper::Stop() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        shared_->cancelled = true;
    }
    shared_->wake.notify_all();
    if (!thread_.joinable()) {
        return;
    }
    std::unique_lock lock(shared_->mutex);
    const bool ended = shared_->wake.wait_for(lock, kStopGrace, [this] { return shared_->ended; });
    lock.unlock();
    if (ended) {
        thread_.join();
    } else {
        // A fetch that does not give up at once (a system call that waits
        // out its own time-out) ends on its own; it changes nothing then.
        thread_.detach();
    }
}

void RatesKeeper::Reload(const std::function<std::shared_ptr<const ServedRates>()>& load) {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) {
        return;
    }
    try {
        std::shared_ptr<const ServedRates> fresh = load();
        shared_->publish(fresh);
        shared_->log(fresh->Summary());
    } catch (const std::exception& error) {
        shared_->log("cannot reload the rates: " + std::string(error.what()) + "; still serving " +
                     shared_->current()->NewestDate());
    }
}

}  // namespace rates
