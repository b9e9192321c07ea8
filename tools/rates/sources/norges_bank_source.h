// Norges Bank's exchange rates from its data API (norges_bank_reader.h),
// kroner per unit: the daily file is the last two weeks of the currencies
// in the address, ADDRESS?format=csvdata&startPeriod=FROM&endPeriod=TO, and
// a piece of history is the same with the days of the piece.
#pragma once

#include <memory>
#include <string_view>

#include "tools/rates/sources/rates_source.h"

namespace rates {

inline constexpr std::string_view kNorgesBankAddress =
    "https://data.norges-bank.no/api/data/EXR/"
    "B.TWD+PKR+VND+EUR+USD+CNY+JPY+GBP+HKD+KRW+SEK+CAD+AUD+NZD+SGD+INR+THB+MYR+IDR+PHP.NOK.SP";
// Days a daily request to Norges Bank reaches back.
inline constexpr int kNorgesBankDailyReach = 14;

std::shared_ptr<const RatesSourceAdapter> MakeNorgesBankSource();

}  // namespace rates
