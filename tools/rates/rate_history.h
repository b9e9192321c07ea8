// The reference rates of every date that the rates files hold, merged, and
// the loading of those files.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/rates/daily_rates.h"

namespace rates {

// Rates files are small (the full ECB history is under 2 MB); anything far
// larger is refused before it is read.
inline constexpr std::size_t kMaxRatesFileBytes = 64 * 1024 * 1024;

// A rates file that cannot be opened, read or understood; what() names the file.
class RatesFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RateHistory {
  public:
    // Adds the days of one file; where a date and currency are already
    // there, the later file's rate wins.
    void Add(const std::vector<DailyRates>& days);

    bool Empty() const { return byDate_.empty(); }
    // The newest date held; the history must not be empty.
    const std::string& NewestDate() const;
    // The rates of `date`, or nullptr when no file has that date.
    const PerEuroRates* RatesOn(const std::string& date) const;
    // Every code that has a rate on some date.
    const std::set<std::string, std::less<>>& Codes() const { return codes_; }

  private:
    std::map<std::string, PerEuroRates> byDate_;
    std::set<std::string, std::less<>> codes_;
};

// The days of one file, in the ECB's XML form when its first character other
// than white space (after a byte-order mark) is '<', else in its CSV form.
// Throws RatesFormatError for the content.
std::vector<DailyRates> ReadRatesText(const std::string& text);

// Reads one file into the history. Throws RatesFileError.
void LoadRatesFile(const std::string& path, RateHistory& history);

}  // namespace rates
