#include "tools/rates/served_rates.h"

#include <stdexcept>

namespace rates {

ServedRates::ServedRates(std::shared_ptr<const RateHistory> history,
                         const std::optional<std::string>& date, std::string origin)
    : history_(std::move(history)), origin_(std::move(origin)) {
    if (history_ == nullptr || history_->Empty()) {
        throw std::invalid_argument("no rates at all");
    }
    newest_ = std::make_shared<const RateBook>(*history_, history_->NewestDate());
    book_ = date && *date != newest_->Date()
                ? std::make_shared<const RateBook>(*history_, *date, *newest_)
                : newest_;
}

ServedRates::ServedRates(RateBook book, std::string origin)
    : book_(std::make_shared<const RateBook>(std::move(book))),
      newest_(book_),
      origin_(std::move(origin)) {}

const std::string& ServedRates::NewestDate() const {
    return newest_->Date();
}

std::variant<std::shared_ptr<const RateBook>, ServiceError> ServedRates::BookOn(
    std::string_view date) const {
    if (!IsIsoDate(date)) {
        return ServiceError{ServiceErrorKind::MalformedDate, {}};
    }
    if (date < kFirstRatesDate) {
        return ServiceError{ServiceErrorKind::DateBeforeRates, std::string(kFirstRatesDate)};
    }
    if (date >= newest_->Date()) {
        return newest_;
    }
    const std::optional<std::string> day =
        history_ != nullptr ? history_->DayOnOrBefore(date) : std::nullopt;
    if (!day) {
        // The rates held begin later than the ECB's.
        const std::string& first = history_ != nullptr ? history_->OldestDate() : newest_->Date();
        return ServiceError{ServiceErrorKind::DateBeforeRates, first};
    }
    if (*day == book_->Date()) {
        return book_;
    }
    return std::make_shared<const RateBook>(*history_, *day, *book_);
}

std::string ServedRates::Summary() const {
    std::string summary = "rates of " + book_->Date() + " for " +
                          std::to_string(book_->PerEuro().size()) + " currencies";
    if (!origin_.empty()) {
        summary += " from " + origin_;
    }
    return summary;
}

}  // namespace rates
