// The rates that the cross-check left out of the files saved whole, kept in
// the data directory beside them: a saved file is read again at each start,
// reload and look of a follower, and what it gives is taken without each
// figure recorded here, so that a rate left out is never served, also after
// a restart, while the file's other rates are. One file for every source,
// since one judgement may take rates out of several sources' files at once
// and one durable write keeps them together.
//
// A rate left out alone (a row far off) is taken out wherever a saved file
// gives that very figure. The rates of a day left out whole (its scale off,
// or the euro row of a source that quotes in its own currency) are taken
// out only together, when a file gives every one of them as recorded: the
// day's other figures are no fault of their own (Norges Bank's NOK per 100
// TWD is right when its NOK per euro is 100 times off), so a corrected file
// of that day, with the same figures but the one that was wrong, is served.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/sources/rates_source.h"

namespace rates {

// The record's name in the data directory.
inline constexpr std::string_view kLeftOutRecordFile = "left-out-rates.csv";
// A record larger than this is not read.
inline constexpr std::size_t kMaxLeftOutRecordBytes = 4 * 1024 * 1024;

// A rate left out, as its source's file gives it.
struct RecordedRate {
    // The source's saved-file prefix (RatesSourceAdapter::SavedPrefix).
    std::string source;
    std::string day;
    std::string currency;
    // In the source's own quoted terms, before any turning per euro.
    double rate = 0;
    // 0 for a rate left out alone; else the number of the whole day of the
    // same source and day it was left out with, taken out only together with
    // the others of that number. Add numbers the whole days anew.
    std::size_t wholeDay = 0;

    auto operator<=>(const RecordedRate&) const = default;
};

class LeftOutRecord {
  public:
    using Log = std::function<void(const std::string&)>;

    // The record of `text`, a header line and then one line a rate:
    // SOURCE,YYYY-MM-DD,CODE,RATE,WHOLE-DAY. A malformed line is passed
    // over with a line to `log` naming it.
    static LeftOutRecord Parse(std::string_view text, const Log& log);
    // The record of `directory`: none when there is none, and none, with a
    // line to `log`, when it cannot be read.
    static LeftOutRecord Load(const std::filesystem::path& directory, const Log& log);

    // Adds `rates`; whether any of them was not recorded yet. Those with a
    // `wholeDay` other than 0 are each day's rates of one whole day: numbered
    // after the whole days of that source and day recorded already, unless
    // one of them has the very same figures.
    bool Add(const std::vector<RecordedRate>& rates);
    // The text Parse reads back: each rate written to read back to the same
    // double.
    std::string Text() const;
    bool Empty() const { return rates_.empty(); }

    // Takes out of `history`, the rates that one saved file of `source`
    // gives, each rate left out alone that equals one recorded for that
    // source, day and currency, and the rates of each whole day recorded
    // when it gives all of them so; a different rate of the same day and
    // currency (the source corrected it) stays.
    void TakeOutOf(const RatesSourceAdapter& source, RateHistory& history) const;

  private:
    // The figures of a whole day: its currencies and rates.
    using DayFigures = std::set<std::pair<std::string, double>>;

    // The whole days recorded of `source` and `day`, by their numbers.
    std::map<std::size_t, DayFigures> WholeDaysOf(const std::string& source,
                                                  const std::string& day) const;

    std::set<RecordedRate> rates_;
};

// Adds `rates` to the record of `directory`, written whole or not at all
// (SaveFileDurably) when any of them is new. A record that is there but
// cannot be read is not written over. Throws std::runtime_error.
void RecordLeftOut(const std::filesystem::path& directory, const std::vector<RecordedRate>& rates);

}  // namespace rates
