// What each source's fetching met last: shared by every snapshot of the
// rates served, told by the fetching threads and read by the health check.
#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "tools/rates/book/rate_sources.h"

namespace rates {

class SourceHealth {
  public:
    // Thread-safe.
    void Failed(RatesSource source, std::string why);
    void Succeeded(RatesSource source);
    // Empty when its last fetch went well or none was made.
    std::string LastFailure(RatesSource source) const;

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
    std::array<std::string, kRatesSourceCount> failures_;
    std::array<std::vector<std::string>, kRatesSourceCount> unsaved_;
    std::string followed_;
};

}  // namespace rates
