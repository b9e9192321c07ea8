// The rates of many days as one table: a column per currency and a row per
// date. The ECB's whole history (some 7,000 days of 41 currencies) is then a
// few allocations, not one per rate, and loads in milliseconds.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "tools/rates/book/daily_rates.h"

namespace rates {

// The place of a rate that a currency does not have on a date. Rates are
// always greater than zero.
inline constexpr double kNoRate = 0;

class RatesTable {
  public:
    explicit RatesTable(std::vector<std::string> codes);

    const std::vector<std::string>& Codes() const { return codes_; }
    std::size_t DayCount() const { return dates_.size(); }
    const std::string& Date(std::size_t day) const { return dates_[day]; }
    // The rate of Codes()[code] on day `day`, or kNoRate.
    double Rate(std::size_t day, std::size_t code) const {
        return rates_[day * codes_.size() + code];
    }

    // Room for `days` days, so that adding them moves nothing.
    void Reserve(std::size_t days);
    // Adds a day without rates and gives its row, a place per code, valid
    // until the next AddDay.
    std::span<double> AddDay(std::string date);

    // The rates of one day by code.
    PerEuroRates RatesOf(std::size_t day) const;

    // Gives up the rates, row after row in day order, so that they need not
    // be copied; the table keeps its codes and dates but no rates.
    std::vector<double> TakeRates();

  private:
    std::vector<std::string> codes_;
    std::vector<std::string> dates_;
    std::vector<double> rates_;
};

}  // namespace rates
