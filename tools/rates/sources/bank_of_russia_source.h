// The Bank of Russia's official rates (bank_of_russia_reader.h), roubles per
// unit: the daily file is ADDRESS?date_req=DD/MM/YYYY, and the history comes
// from XML_dynamic.asp in the same folder, one currency's series at a time,
// ?date_req1=DD/MM/YYYY&date_req2=DD/MM/YYYY&VAL_NM_RQ=ID.
#pragma once

#include <memory>
#include <string_view>

#include "tools/rates/sources/rates_source.h"

namespace rates {

inline constexpr std::string_view kBankOfRussiaAddress = "https://www.cbr.ru/scripts/XML_daily.asp";

// A series of the Bank of Russia's time series, one currency each.
struct RussianSeries {
    // Lower case, in the names of the saved pieces.
    std::string_view series;
    std::string_view id;
};

// The euro first: the others become units per euro through it.
inline constexpr RussianSeries kRussianSeries[] = {
    {"eur", "R01239"},
    {"egp", "R01240"},
    {"vnd", "R01150"},
};

std::shared_ptr<const RatesSourceAdapter> MakeBankOfRussiaSource();

}  // namespace rates
