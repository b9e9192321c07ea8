// What each source's fetching met last: shared by every snapshot of the
// rates served, told by the fetching threads and read by the health check.
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "tools/rates/book/rate_sources.h"

namespace rates {

class SourceHealth {
  public:
    // Thread-safe.
    void Failed(RatesSource source, std::string why);
    void Succeeded(RatesSource source);
    // Empty when its last fetch went well or none was made.
    std::string LastFailure(RatesSource source) const;

    // The data directory this instance follows (--follow), told once at
    // start; empty when it follows none.
    void SetFollowed(std::string directory);
    std::string Followed() const;

  private:
    mutable std::mutex mutex_;
    std::array<std::string, kRatesSourceCount> failures_;
    std::string followed_;
};

}  // namespace rates
