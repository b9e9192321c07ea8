// Time limits of the socket shim as the system calls take them.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>

namespace indy {

// A wait as the system's poll and select accept it: from nothing to INT_MAX
// milliseconds (some 24 days), so that no deadline can overflow the clock.
inline std::chrono::milliseconds BoundedWait(std::chrono::milliseconds wait) {
    return std::clamp(wait, std::chrono::milliseconds{0}, std::chrono::milliseconds{INT_MAX});
}

class WaitDeadline {
  public:
    explicit WaitDeadline(std::chrono::milliseconds wait)
        : end_(std::chrono::steady_clock::now() + BoundedWait(wait)) {}
    std::chrono::milliseconds Left() const {
        return BoundedWait(std::chrono::duration_cast<std::chrono::milliseconds>(
            end_ - std::chrono::steady_clock::now()));
    }

  private:
    std::chrono::steady_clock::time_point end_;
};

}  // namespace indy
