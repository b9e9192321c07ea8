// What the service answers from at one moment: every source's history of
// rates and the books of the days served by default, held together and
// never changed, so that a request that took it sees one set of rates
// throughout, however often a newer set is put in its place.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tools/rates/book/rate_book.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"
#include "tools/rates/book/service_error.h"
#include "tools/rates/book/source_health.h"

namespace rates {

// The first day of the ECB's euro reference rates.
inline constexpr std::string_view kFirstRatesDate = "1999-01-04";

class ServedRates {
  public:
    // Every source's rates, units per euro. A request without date= is
    // answered on `date` when given (--date), else on the newest day on which
    // both its currencies have a rate: within kRateWindowDays after their
    // newest rates, and no later than the newest day of any source. `health` is shared by every
    // snapshot and may be null. Throws std::invalid_argument when no source has rates.
    ServedRates(SourceHistories sources, const std::optional<std::string>& date, std::string origin,
                std::shared_ptr<const SourceHealth> health = nullptr);
    // The ECB's rates alone.
    ServedRates(std::shared_ptr<const RateHistory> history, const std::optional<std::string>& date,
                std::string origin);
    // One book alone: a dated request gets it for its day and any later one.
    explicit ServedRates(RateBook book, std::string origin = {});

    // The book of the newest day served by default, which /healthz names.
    const RateBook& Book() const { return *book_; }
    // The book a request without date= gets for converting `from` to `to`.
    const RateBook& BookFor(std::string_view from, std::string_view to) const;
    // Where the rates came from, for the log.
    const std::string& Origin() const { return origin_; }
    // The newest day held by any source.
    const std::string& NewestDate() const;
    const SourceHistories& Sources() const { return sources_; }
    // The ECB's history, or another source's; null when it has none.
    const RateHistory* History(RatesSource source = RatesSource::Ecb) const {
        return sources_[IndexOf(source)].get();
    }
    const std::shared_ptr<const RateHistory>& SharedHistory(
        RatesSource source = RatesSource::Ecb) const {
        return sources_[IndexOf(source)];
    }
    // --date, when given.
    const std::optional<std::string>& ServedDate() const { return servedDate_; }
    const std::shared_ptr<const SourceHealth>& Health() const { return health_; }

    // The book for a request's date= converting `from` to `to`: that day's,
    // or the pair's newest day's for a date after it. An error for a malformed
    // date or one before the rates begin.
    std::variant<std::shared_ptr<const RateBook>, ServiceError> BookOn(std::string_view date,
                                                                       std::string_view from,
                                                                       std::string_view to) const;

    // "rates of DATE for N currencies from ORIGIN", then each source's newest
    // day and its number of currencies.
    std::string Summary() const;

    // The newest day on which both `from` and `to` have a rate: BookOn gives
    // its book for that day and every later one.
    const std::string& NewestDayOf(std::string_view from, std::string_view to) const;

  private:
    const std::shared_ptr<const RateBook>& NewestBookOf(std::string_view from,
                                                        std::string_view to) const;

    SourceHistories sources_;
    std::optional<std::string> servedDate_;
    std::shared_ptr<const SourceHealth> health_;
    // The newest day on which each code has a rate by the sources' order.
    std::map<std::string, std::string, std::less<>> newestDays_;
    std::string newestDate_;
    // The book of each day that is some pair's newest day.
    std::map<std::string, std::shared_ptr<const RateBook>, std::less<>> defaultBooks_;
    std::shared_ptr<const RateBook> newest_;
    // The book of --date, else newest_.
    std::shared_ptr<const RateBook> book_;
    std::string origin_;
};

}  // namespace rates
