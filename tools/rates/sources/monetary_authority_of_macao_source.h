// The Monetary Authority of Macao's interbank middle rates
// (monetary_authority_of_macao_reader.h), patacas per unit, from its
// financial information API: ADDRESS?Begin=YYYYMMDD&End=YYYYMMDD&QueryType=1.
// It has no address of the latest day, so the daily file is the last two
// weeks; a piece of history is the same with the days of the piece, 90 at
// most, as the API answers no longer spans whole.
#pragma once

#include <memory>
#include <string_view>

#include "tools/rates/sources/rates_source.h"

namespace rates {

inline constexpr std::string_view kMonetaryAuthorityOfMacaoAddress =
    "https://www.amcm.gov.mo/api/v1.0/cms/financial_info";
// Days a daily request to the authority reaches back.
inline constexpr int kMonetaryAuthorityOfMacaoDailyReach = 14;
// The most days a request of its history asks for.
inline constexpr int kMonetaryAuthorityOfMacaoPieceDays = 90;

std::shared_ptr<const RatesSourceAdapter> MakeMonetaryAuthorityOfMacaoSource();

}  // namespace rates
