// What the service answers from at one moment: the whole history of rates
// and the book of the day served by default, held together and never
// changed, so that a request that took it sees one set of rates throughout,
// however often a newer set is put in its place.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tools/rates/rate_book.h"
#include "tools/rates/rate_history.h"
#include "tools/rates/service_error.h"

namespace rates {

// The first day of the ECB's euro reference rates.
inline constexpr std::string_view kFirstRatesDate = "1999-01-04";

class ServedRates {
  public:
    // The book of `date` in `history`, or of its newest day. Throws
    // std::invalid_argument for an empty history or an absent date.
    ServedRates(std::shared_ptr<const RateHistory> history, const std::optional<std::string>& date,
                std::string origin);
    // One book alone: a dated request gets it for its day and any later one.
    explicit ServedRates(RateBook book, std::string origin = {});

    // The book served when a request names no date.
    const RateBook& Book() const { return *book_; }
    // Where the rates came from, for the log.
    const std::string& Origin() const { return origin_; }
    // The newest day held.
    const std::string& NewestDate() const;
    const RateHistory* History() const { return history_.get(); }
    const std::shared_ptr<const RateHistory>& SharedHistory() const { return history_; }

    // The book for a request's date=: that day's or, when the ECB published
    // none that day, the nearest earlier day's; the newest day's for a date
    // after it. An error for a malformed date or one before the rates begin.
    std::variant<std::shared_ptr<const RateBook>, ServiceError> BookOn(std::string_view date) const;

    // "rates of DATE for N currencies from ORIGIN".
    std::string Summary() const;

  private:
    std::shared_ptr<const RateHistory> history_;
    std::shared_ptr<const RateBook> book_;
    // The newest day's book, the same as book_ unless another date is served.
    std::shared_ptr<const RateBook> newest_;
    std::string origin_;
};

}  // namespace rates
