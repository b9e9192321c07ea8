// The European Central Bank's euro reference rates (ecb_xml_reader.h,
// ecb_csv_reader.h): its daily file, asked for as it is; no history fill,
// since the shipped history holds every day from the first.
#pragma once

#include <memory>
#include <string_view>

#include "tools/rates/sources/rates_source.h"

namespace rates {

inline constexpr std::string_view kEcbDailyAddress =
    "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml";

std::shared_ptr<const RatesSourceAdapter> MakeEcbSource();

}  // namespace rates
