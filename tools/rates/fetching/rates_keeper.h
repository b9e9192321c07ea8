// Keeps the served rates current while the server runs: a thread of its own
// fetches the source now and then (conditionally), checks what came, saves it
// in the data directory and puts it in the server's place in one step; a
// reload puts freshly read files there the same way. A request is never kept
// waiting by any of it, also while the source cannot be reached.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tools/rates/book/served_rates.h"
#include "tools/rates/fetching/rates_fetcher.h"

namespace rates {

inline constexpr std::chrono::seconds kDefaultRefreshInterval{3600};
// After a failure the next try comes this soon, then twice as late each
// time, never later than the refresh interval.
inline constexpr std::chrono::seconds kFirstRetry{30};
// A stop waits this long for a fetch in flight, then leaves it behind.
inline constexpr std::chrono::seconds kStopGrace{2};

struct KeeperSettings {
    // http:// or https://; empty for no fetching.
    std::string source;
    std::chrono::milliseconds interval = kDefaultRefreshInterval;
    // Where fetched files are saved; none for not saving.
    std::optional<std::filesystem::path> dataDirectory;
    // The date served by default (--date); the newest when not given.
    std::optional<std::string> date;
    FetchValidators validators;
};

class RatesKeeper {
  public:
    using Publish = std::function<void(std::shared_ptr<const ServedRates>)>;
    using Current = std::function<std::shared_ptr<const ServedRates>()>;
    using Log = std::function<void(const std::string&)>;

    // `publish` and `current` reach the server; `log` takes one line at a
    // time. None of them is called once Stop has returned.
    RatesKeeper(KeeperSettings settings, std::unique_ptr<RatesFetcher> fetcher, Publish publish,
                Current current, Log log);
    ~RatesKeeper();
    RatesKeeper(const RatesKeeper&) = delete;
    RatesKeeper& operator=(const RatesKeeper&) = delete;

    // Starts fetching, the first time at once; nothing without a source.
    void Start();
    // Ends the fetching; a fetch in flight is given up.
    void Stop();
    // Serves what `load` gives, in turn with the fetches; when it throws,
    // the rates stay as they are and the log says why.
    void Reload(const std::function<std::shared_ptr<const ServedRates>()>& load);

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace rates
