// Keeps the served rates current while the server runs: each official
// source has a thread of its own that fetches its daily file now and then
// (conditionally) and fills the history it lacks in pieces, checks what came
// (against its own rates and against the other sources'), saves it in the
// data directory and puts the rates in the server's place in one step; a
// reload puts freshly read files there the same way. A request is never kept
// waiting by any of it, nor is one source by another, also while a source
// cannot be reached.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/rates/book/rate_sources.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/book/source_health.h"
#include "tools/rates/fetching/rates_fetcher.h"

namespace rates {

inline constexpr std::chrono::seconds kDefaultRefreshInterval{3600};
// After a failure the next try comes this soon, then twice as late each
// time, never later than the refresh interval.
inline constexpr std::chrono::seconds kFirstRetry{30};
// A file taken but not saved (a full disk, a directory made read-only) is
// saved again after kFirstRetry, then twice as late each time, never later
// than this nor the refresh interval; its bytes are kept meanwhile.
inline constexpr std::chrono::seconds kMaxSaveRetry{60};
// A stop waits this long for a fetch in flight, then leaves it behind.
inline constexpr std::chrono::seconds kStopGrace{2};

struct KeeperSettings {
    // Each source's address (http:// or https://); empty for not fetching it.
    // The snapshots are never fetched.
    std::array<std::string, kRatesSourceCount> addresses;
    std::chrono::milliseconds interval = kDefaultRefreshInterval;
    // Where fetched files are saved; none for not saving.
    std::optional<std::filesystem::path> dataDirectory;
    // The date served by default (--date); the newest when not given.
    std::optional<std::string> date;
    // Where every history fill begins; empty for each source's first day.
    std::string historyFrom;
    // Told each fetch's outcome, shared by every snapshot served; may be null.
    std::shared_ptr<SourceHealth> health;
    // The time now, whose date by UTC bounds the days a source can have
    // published (RatesSourceFacts::daysAheadAtMost) and dates the daily
    // requests.
    std::function<std::chrono::system_clock::time_point()> clock = [] {
        return std::chrono::system_clock::now();
    };
};

// Every source's rates as the source quotes them (Norges Bank: kroner per
// unit; the Bank of Russia: roubles per unit), and the snapshot served
// from them.
struct KeptRates {
    SourceHistories quoted;
    std::shared_ptr<const ServedRates> served;
};

// A source's rates as units per euro: `quoted` itself for the ECB and the
// snapshots, which quote per euro, else turned into them through the
// source's own euro quote.
std::shared_ptr<const RateHistory> PerEuroHistory(RatesSource source,
                                                  std::shared_ptr<const RateHistory> quoted);

// The snapshot of `quoted`: each source's rates turned into units per euro
// through its own euro quote. Throws std::invalid_argument when no source
// has rates.
std::shared_ptr<const ServedRates> ServeQuoted(const SourceHistories& quoted,
                                               const std::optional<std::string>& date,
                                               std::string origin,
                                               std::shared_ptr<const SourceHealth> health);

class RatesKeeper {
  public:
    using Publish = std::function<void(std::shared_ptr<const ServedRates>)>;
    using Current = std::function<std::shared_ptr<const ServedRates>()>;
    using Log = std::function<void(const std::string&)>;
    // A fetcher for one source's thread.
    using MakeFetcher = std::function<std::unique_ptr<RatesFetcher>()>;

    // `quoted` are the rates served at start, as each source quotes them.
    // `publish` and `current` reach the server; `log` takes one line at a
    // time. None of them is called once Stop has returned.
    RatesKeeper(KeeperSettings settings, SourceHistories quoted, MakeFetcher makeFetcher,
                Publish publish, Current current, Log log);
    ~RatesKeeper();
    RatesKeeper(const RatesKeeper&) = delete;
    RatesKeeper& operator=(const RatesKeeper&) = delete;

    // Starts fetching each source with an address, the first time at once.
    void Start();
    // Ends the fetching; fetches in flight are given up.
    void Stop();
    // Serves what `load` gives, in turn with the fetches; when it throws,
    // the rates stay as they are and the log says why.
    void Reload(const std::function<KeptRates()>& load);

    struct Core;

  private:
    std::shared_ptr<Core> core_;
    MakeFetcher makeFetcher_;
    std::vector<std::thread> threads_;
};

}  // namespace rates
