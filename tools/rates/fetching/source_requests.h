// What each source is asked for: its daily file and the pieces of its
// history, as addresses built on the one given for it (--source NAME=URL).
//   the ECB:            the address as given;
//   Norges Bank:        ADDRESS?format=csvdata&startPeriod=FROM&endPeriod=TO
//                       (the daily file: the last two weeks);
//   the Bank of Russia: ADDRESS?date_req=DD/MM/YYYY for the daily file, and
//                       XML_dynamic.asp in the same folder with
//                       ?date_req1=DD/MM/YYYY&date_req2=DD/MM/YYYY&VAL_NM_RQ=ID
//                       for the series of one currency.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/rate_sources.h"

namespace rates {

inline constexpr std::string_view kNorgesBankAddress =
    "https://data.norges-bank.no/api/data/EXR/"
    "B.TWD+PKR+VND+EUR+USD+CNY+JPY+GBP+HKD+KRW+SEK+CAD+AUD+NZD+SGD+INR+THB+MYR+IDR+PHP.NOK.SP";
inline constexpr std::string_view kBankOfRussiaAddress = "https://www.cbr.ru/scripts/XML_daily.asp";
// Days a daily request to Norges Bank reaches back.
inline constexpr int kNorgesBankDailyReach = 14;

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

// The series of `source`'s history, each filled on its own: "" for one
// series of all its currencies. None for a source without a history fill.
std::vector<std::string> HistorySeriesOf(RatesSource source);

// The daily file's address for the day `today` (YYYY-MM-DD).
std::string DailyAddress(RatesSource source, const std::string& address, const std::string& today);
// The address of a piece of `series` from `from` to `to`.
std::string PieceAddress(RatesSource source, const std::string& address, const std::string& series,
                         const std::string& from, const std::string& to);

}  // namespace rates
