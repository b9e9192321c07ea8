// Reads the Bank of Russia's official rates, in its two XML files, both
// windows-1251 with a decimal comma:
// - the daily file (XML_daily.asp): <ValCurs Date="DD.MM.YYYY"> holding a
//   <Valute ID="R01239"> per currency with CharCode, Nominal, Value (roubles
//   per Nominal units) and, in newer files, VunitRate (roubles per unit);
// - the time series of one currency (XML_dynamic.asp): <ValCurs ID="R01239"
//   DateRange1="..." DateRange2="..."> holding a <Record Date="DD.MM.YYYY"
//   Id="R01239"> per day with Nominal, Value and, in newer files, VunitRate.
// A date is the day the rate takes effect. Only the ASCII parts are read:
// the names in Cyrillic are passed over, whatever their bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"

namespace rates {

// The currency the Bank of Russia quotes in.
inline constexpr std::string_view kBankOfRussiaQuoteCurrency = "RUB";

// The largest Nominal taken (the Iranian rial is quoted per a million).
inline constexpr long long kMaxBankOfRussiaNominal = 1'000'000'000;

// The code of a Bank of Russia currency ID (R01239: EUR), or nothing for an
// ID it does not know.
std::optional<std::string_view> BankOfRussiaCodeOf(std::string_view id);
// The ID of a code, or nothing.
std::optional<std::string_view> BankOfRussiaIdOf(std::string_view code);

// Roubles per 1 unit, by day in date order, from either file, told apart by
// the attributes of ValCurs. Throws RatesFormatError, naming the line, for a
// document that is not well formed or is neither file, a bad date, code,
// Nominal or rate, a VunitRate that disagrees with Value / Nominal, a
// currency or day given twice, a Record of an ID not known, and a daily file
// without rates. A time series without records is no fault: it gives no days.
std::vector<DailyRates> ReadBankOfRussiaXml(std::string_view text);

}  // namespace rates
