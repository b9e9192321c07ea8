// The wait before the next try after a failure: kFirstRetry at first, then
// twice as long each time, never longer than its bound.
#pragma once

#include <algorithm>
#include <chrono>

#include "tools/rates/fetching/rates_keeper.h"

namespace rates {

class Backoff {
  public:
    explicit Backoff(std::chrono::milliseconds bound) : bound_(bound), next_(First()) {}
    std::chrono::milliseconds Next() const { return next_; }
    std::chrono::milliseconds Take() {
        const std::chrono::milliseconds wait = next_;
        next_ = std::min(next_ * 2, bound_);
        return wait;
    }
    void Reset() { next_ = First(); }

  private:
    std::chrono::milliseconds First() const {
        return std::min<std::chrono::milliseconds>(kFirstRetry, bound_);
    }
    std::chrono::milliseconds bound_;
    std::chrono::milliseconds next_;
};

}  // namespace rates
