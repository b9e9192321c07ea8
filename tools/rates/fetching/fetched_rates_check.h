// Whether a downloaded rates file may replace the rates served.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/served_rates.h"

namespace rates {

// Why a daily file `fetched` of a source (read by that source's reader, so
// well formed; its rates as the source quotes them) must not be taken beside
// `held`, that source's rates taken before (null or empty for none), or
// nothing when it may: its newest date is older than the newest held, a
// currency of the newest day held has no rate on its newest day, or a rate
// is not a positive finite number.
std::optional<std::string> RefusalOf(const RateHistory& fetched, const RateHistory* held);
// The same for the ECB's file against the ECB's rates served.
std::optional<std::string> RefusalOf(const RateHistory& fetched, const ServedRates& served);

// Why `fetched`, rates of `source`, must not be served when today's date by
// UTC is `today`: its newest day is later than the source can have
// published (LatestPublishableDay). Nothing when it may.
std::optional<std::string> UnpublishedDayOf(const RateHistory& fetched, RatesSource source,
                                            std::string_view today);

// Why a history piece asked for the days `from` to `to` must not be taken:
// a day outside them (a source that answered with another file, which saved
// under the piece's name would pass for the days asked), or a rate that is
// not a positive finite number. An empty piece (days the source published
// nothing) may.
std::optional<std::string> PieceRefusalOf(const RateHistory& fetched, std::string_view from,
                                          std::string_view to);

}  // namespace rates
