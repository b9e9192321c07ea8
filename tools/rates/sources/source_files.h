// What the sources' readers share: a text reader that reads the whole text
// once it has all come (for forms that cannot be read a piece at a time),
// and the turn of a source's quoted rates into units per euro through its
// own euro quote of the same day, so that two sources are never mixed in
// one step.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"
#include "tools/rates/sources/rates_file_text.h"

namespace rates {

// Reads a whole text into days of rates; throws RatesFormatError.
using WholeTextRead = std::function<std::vector<DailyRates>(std::string_view text)>;

// A reader that gathers the text as it comes (never by a packed file's
// claim of its unpacked size), reads it with `read` at the end and adds
// the days to `quoted`.
RatesTextReaderMaker WholeTextReader(RateHistory& quoted, WholeTextRead read);

// Units per euro from `quoted`, rates in the quote currency of `facts` per
// unit: a day without the source's euro quote is left out. A source without
// a quote currency quotes units per euro already: `quoted` itself.
RateHistory PerEuroOf(const RatesSourceFacts& facts, const RateHistory& quoted);

}  // namespace rates
