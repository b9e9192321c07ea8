// Keeps the served rates current while the server runs: each official
// source has a thread of its own that fetches its daily file now and then
// (conditionally) and fills the history it lacks in pieces, checks what came
// (against its own rates and against the other sources'), saves it in the
// data directory and puts the rates in the server's place in one step; a
// reload puts freshly read files there the same way. A request is never kept
// waiting by any of it, nor is one source by another, also while a source
// cannot be reached.
#pragma once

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
#include "tools/rates/fetching/publication_schedule.h"
#include "tools/rates/fetching/rates_fetcher.h"
#include "tools/rates/sources/source_registry.h"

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
// A wait is cut into pieces of at most this, the clock read again after
// each (KeeperSettings::clockRecheck).
inline constexpr std::chrono::seconds kClockRecheck{60};

struct KeeperSettings {
    // The sources kept, in their order.
    std::shared_ptr<const SourceRegistry> registry = ServiceRegistry();
    // Each source's address (http:// or https://), by its place in the
    // registry; empty or missing for not fetching it. Sources that are not
    // official are never fetched.
    std::vector<std::string> addresses;
    // How often a source without publication facts is looked at.
    std::chrono::milliseconds interval = kDefaultRefreshInterval;
    // The publication facts of each source looked at by them (a source at
    // its own address); none for one looked at every `interval`.
    std::vector<std::optional<PublicationFacts>> publications;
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
    // requests; by it a source with publication facts is looked at.
    std::function<std::chrono::system_clock::time_point()> clock = [] {
        return std::chrono::system_clock::now();
    };
    // The longest a wait lasts before `clock` is read again: a clock set
    // forward, a machine woken from sleep (or a test that drives `clock`)
    // holds up a look by the clock by no more than this.
    std::chrono::milliseconds clockRecheck = kClockRecheck;
};

// Every source's rates as the source quotes them (Norges Bank: kroner per
// unit; the Bank of Russia: roubles per unit), in the order of the
// registry's sources, and the snapshot served from them.
struct KeptRates {
    SourceHistories quoted;
    std::shared_ptr<const ServedRates> served;
};

// The rates of a source with `facts` as units per euro: `quoted` itself for
// one that quotes per euro (the ECB, the snapshots), else turned into them
// through the source's own euro quote.
std::shared_ptr<const RateHistory> PerEuroHistory(const RatesSourceFacts& facts,
                                                  std::shared_ptr<const RateHistory> quoted);

// The snapshot to serve made of `quoted`: each source's rates turned into
// units per euro through its own euro quote. Throws std::invalid_argument
// when no source has rates.
std::shared_ptr<const ServedRates> SnapshotOfQuoted(const SourceHistories& quoted,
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

    // `quoted` are the rates served at start, as each source quotes them, in
    // the order of settings.registry (else std::invalid_argument).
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

    // What the threads share.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
    MakeFetcher makeFetcher_;
    std::vector<std::thread> threads_;
};

}  // namespace rates
