// What each source's fetching met last: shared by every snapshot of the
// rates served, told by the fetching threads and read by the health check.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/rates/book/rate_sources.h"
#include "tools/rates/book/refused_rate.h"

namespace rates {

class SourceHealth {
  public:
    // Thread-safe.
    void Failed(RatesSource source, std::string why);
    void Succeeded(RatesSource source);
    // Empty when its last fetch went well or none was made.
    std::string LastFailure(RatesSource source) const;

    // The last rate of `source` that the cross-check left out, kept for the
    // life of the process; nothing when none was.
    void Refused(RatesSource source, RefusedRate refused);
    std::optional<RefusedRate> LastRefusal(RatesSource source) const;

    // What of `source` is served but not yet saved in the data directory
    // (days, pieces of history), as its keeper names them; empty for all saved.
    void SetUnsaved(RatesSource source, std::vector<std::string> unsaved);
    std::vector<std::string> Unsaved(RatesSource source) const;

    // The data directory this instance follows (--follow), told once at
    // start; empty when it follows none.
    void SetFollowed(std::string directory);
    std::string Followed() const;

  private:
    mutable std::mutex mutex_;
    // By the sources' places, as far as any was told.
    std::vector<std::string> failures_;
    std::vector<std::optional<RefusedRate>> refusals_;
    std::vector<std::vector<std::string>> unsaved_;
    std::string followed_;
};

}  // namespace rates
