// Reads the Monetary Authority of Macao's interbank middle rates as its
// financial information API gives them in JSON (financial_info with
// QueryType=1 and Begin and End as YYYYMMDD): an object with code 0 and a
// data array holding an entry per currency and day, each with date
// ("YYYY-MM-DD 00:00:00"), currency (the code), unit (the units quoted, a
// number: 1.0, or 100.0 for JPY and KRW), usdMean (patacas per unit units,
// as text, whatever its name says) and usdMeanValue (the same as a number).
// bid (the rate against the US dollar, in the market's direction), id and
// the reply's message and type are passed over, and so are the entries of
// LIQ, which is no currency.
#pragma once

#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"

namespace rates {

// The currency the Monetary Authority of Macao quotes in.
inline constexpr std::string_view kMonetaryAuthorityOfMacaoQuoteCurrency = "MOP";

// The largest unit taken.
inline constexpr long long kMaxMonetaryAuthorityOfMacaoUnit = 1'000'000'000;

// Patacas per 1 unit, by day in date order. A data array without entries (a
// span of holidays) gives no days. Throws RatesFormatError, naming the line
// and the entry, for a text that is not JSON or not such an object, a code
// other than 0, an entry without date, currency, unit or usdMean or with one
// of another kind, a bad code, date, unit (0 among them) or rate, a
// usdMeanValue other than usdMean, a rate of the pataca itself and a
// currency given twice on a day.
std::vector<DailyRates> ReadMonetaryAuthorityOfMacaoJson(std::string_view text);

}  // namespace rates
