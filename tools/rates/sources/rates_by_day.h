// The rates a reader takes of a file that gives them an entry per currency
// and day, gathered by day.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"

namespace rates {

class RatesByDay {
  public:
    // Takes `rate` of `code` on `date`; false, taking nothing, when `code`
    // has a rate on `date` already.
    bool Add(std::string_view date, std::string_view code, double rate);

    bool Empty() const { return days_.empty(); }

    // The days in date order; nothing is left behind.
    std::vector<DailyRates> TakeDays();

  private:
    std::map<std::string, PerEuroRates, std::less<>> days_;
};

}  // namespace rates
