// The rates of every date that a source's files hold, merged: units per
// euro for the answers, or as the source quotes them while it is read.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/book/rates_table.h"

namespace rates {

// Held as one block of rates, a row per date and a place per currency, with
// the dates in order beside it: the whole ECB history is a few allocations,
// a file's table is taken over without a copy, and a day (or the last day
// on or before a date) is found by a binary search.
// A currency's rate and the day it was published for.
struct DatedRate {
    double rate = 0;
    std::string date;
};

class RateHistory {
  public:
    // Adds the days of one file; where a date and currency are already
    // there, the later file's rate wins.
    void Add(const std::vector<DailyRates>& days);
    void Add(RatesTable table);

    bool Empty() const { return days_.empty(); }
    std::size_t DayCount() const { return days_.size(); }
    // The newest and the oldest date held; the history must not be empty.
    const std::string& NewestDate() const;
    const std::string& OldestDate() const { return days_.front().date; }
    // The rates of `date`, or nothing when no file has that date.
    std::optional<PerEuroRates> RatesOn(std::string_view date) const;
    // The newest date held that is on or before `date`, or nothing when every
    // date held is later.
    std::optional<std::string> DayOnOrBefore(std::string_view date) const;
    // The rate of `code` on the newest day on or before `date` that has one,
    // when that day is not before `earliest`.
    std::optional<DatedRate> RateOnOrBefore(std::string_view code, std::string_view date,
                                            std::string_view earliest) const;
    // The newest day with a rate of `code`, or nothing when it has none.
    std::optional<std::string> NewestDateOf(std::string_view code) const;
    // Adds every day of `other`; where both have a date and currency, `other`'s
    // rate wins.
    void Merge(const RateHistory& other);
    // Takes away the rate of `code` on `date`; a day left without rates goes
    // with it, and a code left without rates leaves Codes().
    void Erase(std::string_view date, std::string_view code);
    // Takes away the day `date` with all its rates.
    void EraseDay(std::string_view date);
    // Every code that has a rate on some date.
    const std::set<std::string, std::less<>>& Codes() const { return codes_; }
    // Every day in date order with a place for every code it has known, for
    // reading the whole history without a map per day.
    RatesTable AsTable() const;

  private:
    struct Day {
        std::string date;
        // Where its row starts in rates_, and how many columns it has: a row
        // made before a column was known is shorter.
        std::size_t offset = 0;
        std::size_t width = 0;
    };

    // Days not yet in the history go at the end, after the `sortedCount`
    // days in date order that it had, and are found by date in `newDays`
    // until PutNewDaysInOrder.
    struct Adding {
        std::size_t sortedCount = 0;
        std::map<std::string, std::size_t, std::less<>> newDays;
    };

    std::size_t Column(const std::string& code);
    const Day* Find(std::string_view date) const;
    // The row of `date`, made or widened to every column known.
    double* RowFor(const std::string& date, Adding& adding);
    // The days after the first `sortedCount` sorted and merged with those:
    // nothing to do when they follow the newest day, as a day's file does.
    void PutNewDaysInOrder(std::size_t sortedCount);
    // Codes() without those of `codes` that no day has a rate of any more.
    void ForgetCodesWithoutRates(const std::vector<std::string>& codes);

    std::vector<std::string> columnCodes_;
    std::map<std::string, std::size_t, std::less<>> columns_;
    std::vector<Day> days_;
    std::vector<double> rates_;
    std::set<std::string, std::less<>> codes_;
};

}  // namespace rates
