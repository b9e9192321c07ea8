// Reads the ECB's CSV form of the euro reference rates, the history file
// (eurofxref-hist.csv): a header "Date,USD,JPY,...", then one line per date,
// newest first, with N/A where a currency has no rate. Every line may end
// with a comma, fields may carry blanks around them, and lines may end in
// CR LF.
#pragma once

#include <string_view>
#include <vector>

#include "tools/rates/daily_rates.h"

namespace rates {

// Every dated line of the file, in file order, with the currencies that have
// a rate on that date. Throws RatesFormatError for a header that does not
// start with Date or names a code twice, a line with another number of fields
// than the header, a bad date or rate, and a date given twice.
std::vector<DailyRates> ReadEcbCsv(std::string_view text);

}  // namespace rates
