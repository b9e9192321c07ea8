// Reads the Central Bank of Uzbekistan's official rates as its site gives
// them in JSON (arkhiv-kursov-valyut/json/, all/YYYY-MM-DD/ for a day): an
// array with an object per currency, each with Ccy (the code), Nominal (a
// whole number of units, as text), Rate (sums per Nominal units, as text
// with a decimal point) and Date (DD.MM.YYYY, the day the rate takes
// effect). The other members (id, the numeric Code, the names in Russian,
// Uzbek and English, Diff) are passed over, whatever their text.
#pragma once

#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"

namespace rates {

// The currency the Central Bank of Uzbekistan quotes in.
inline constexpr std::string_view kCentralBankOfUzbekistanQuoteCurrency = "UZS";

// The largest Nominal taken (the bank quotes 10 units at most today).
inline constexpr long long kMaxCentralBankOfUzbekistanNominal = 1'000'000'000;

// Sums per 1 unit, by day in date order. Throws RatesFormatError, naming
// the line and the entry, for a text that is not JSON or not such an array,
// an entry without Ccy, Nominal, Rate or Date or with one that is not text,
// a bad code, Nominal, rate or date, a rate of the sum itself, a currency
// given twice on a day, and an array without entries.
std::vector<DailyRates> ReadCentralBankOfUzbekistanJson(std::string_view text);

}  // namespace rates
