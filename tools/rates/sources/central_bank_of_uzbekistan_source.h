// The Central Bank of Uzbekistan's official rates
// (central_bank_of_uzbekistan_reader.h), sums per unit: the daily file is
// the address as given (today's rates of every currency), and a piece of
// history is one day, ADDRESS/all/YYYY-MM-DD/, since the bank's service
// answers for a single day at a time.
#pragma once

#include <memory>
#include <string_view>

#include "tools/rates/sources/rates_source.h"

namespace rates {

inline constexpr std::string_view kCentralBankOfUzbekistanAddress =
    "https://cbu.uz/en/arkhiv-kursov-valyut/json/";

std::shared_ptr<const RatesSourceAdapter> MakeCentralBankOfUzbekistanSource();

}  // namespace rates
