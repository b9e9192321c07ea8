#include "tools/rates/book/served_rates.h"

#include <algorithm>
#include <stdexcept>

#include "tools/rates/book/currency_pegs.h"

namespace rates {

namespace {

const std::string kNoDay;
const std::shared_ptr<const RateHistory> kNoHistory;

}  // namespace

ServedRates::ServedRates(SourceHistories sources, const std::optional<std::string>& date,
                         std::string origin, std::shared_ptr<const SourceHealth> health)
    : sources_(std::move(sources)),
      servedDate_(date),
      health_(std::move(health)),
      origin_(std::move(origin)) {
    for (const std::shared_ptr<const RateHistory>& history : sources_) {
        if (history == nullptr || history->Empty()) {
            continue;
        }
        newestDate_ = std::max(newestDate_, history->NewestDate());
        for (const std::string& code : history->Codes()) {
            if (const std::optional<std::string> newest = history->NewestDateOf(code)) {
                std::string& day = newestDays_[code];
                day = std::max(day, *newest);
            }
        }
    }
    if (newestDate_.empty()) {
        throw std::invalid_argument("no rates at all");
    }
    for (const CurrencyPeg& peg : sources_.Order().pegs) {
        if (const auto anchor = newestDays_.find(peg.anchor); anchor != newestDays_.end()) {
            newestDays_.try_emplace(std::string(peg.code), anchor->second);
        }
    }
    // A rate answers for seven days after its own, but never for a day
    // after the newest that any source has.
    for (auto& [code, day] : newestDays_) {
        day = std::min(newestDate_, DaysBefore(day, -kRateWindowDays));
    }
    newestDays_["EUR"] = newestDate_;
    newest_ = std::make_shared<const RateBook>(sources_, newestDate_);
    defaultBooks_.emplace(newestDate_, newest_);
    for (const auto& [code, day] : newestDays_) {
        if (!defaultBooks_.contains(day)) {
            defaultBooks_.emplace(day, std::make_shared<const RateBook>(sources_, day, *newest_));
        }
    }
    book_ = newest_;
    if (servedDate_) {
        const bool held = std::any_of(sources_.begin(), sources_.end(), [&](const auto& history) {
            return history != nullptr && history->RatesOn(*servedDate_);
        });
        if (!held) {
            throw std::invalid_argument("no rates for " + *servedDate_);
        }
        book_ = std::make_shared<const RateBook>(sources_, *servedDate_, *newest_);
    }
}

ServedRates::ServedRates(std::shared_ptr<const RateHistory> history,
                         const std::optional<std::string>& date, std::string origin)
    : ServedRates(HistoryAlone(std::move(history)), date, std::move(origin)) {}

ServedRates::ServedRates(RateBook book, std::string origin)
    : sources_(std::make_shared<const SourceOrder>()),
      newest_(std::make_shared<const RateBook>(std::move(book))),
      book_(newest_),
      origin_(std::move(origin)) {
    newestDate_ = book_->Date();
    defaultBooks_.emplace(newestDate_, book_);
}

const std::shared_ptr<const RateHistory>& ServedRates::SharedHistory(RatesSource source) const {
    return source.index < sources_.Count() ? sources_[source] : kNoHistory;
}

const std::string& ServedRates::NewestDate() const {
    return newestDate_;
}

const std::string& ServedRates::NewestDayOf(std::string_view from, std::string_view to) const {
    const auto fromDay = newestDays_.find(from);
    const auto toDay = newestDays_.find(to);
    if (fromDay == newestDays_.end() || toDay == newestDays_.end()) {
        return newestDate_;
    }
    return std::min(fromDay->second, toDay->second);
}

const std::shared_ptr<const RateBook>& ServedRates::NewestBookOf(std::string_view from,
                                                                 std::string_view to) const {
    const auto book = defaultBooks_.find(NewestDayOf(from, to));
    return book != defaultBooks_.end() ? book->second : newest_;
}

const RateBook& ServedRates::BookFor(std::string_view from, std::string_view to) const {
    return servedDate_ ? *book_ : *NewestBookOf(from, to);
}

std::variant<std::shared_ptr<const RateBook>, ServiceError> ServedRates::BookOn(
    std::string_view date, std::string_view from, std::string_view to) const {
    if (!IsIsoDate(date)) {
        return ServiceError{ServiceErrorKind::MalformedDate, {}};
    }
    if (date < kFirstRatesDate) {
        return ServiceError{ServiceErrorKind::DateBeforeRates, std::string(kFirstRatesDate)};
    }
    if (date >= NewestDayOf(from, to)) {
        return NewestBookOf(from, to);
    }
    std::string oldest;
    for (const std::shared_ptr<const RateHistory>& history : sources_) {
        if (history != nullptr && !history->Empty() &&
            (oldest.empty() || history->OldestDate() < oldest)) {
            oldest = history->OldestDate();
        }
    }
    if (oldest.empty()) {
        // One book alone: its day answers for every later date.
        return ServiceError{ServiceErrorKind::DateBeforeRates, book_->Date()};
    }
    if (date < oldest) {
        // The rates held begin later than the ECB's.
        return ServiceError{ServiceErrorKind::DateBeforeRates, oldest};
    }
    if (const auto book = defaultBooks_.find(date); book != defaultBooks_.end()) {
        return book->second;
    }
    if (date == book_->Date()) {
        return book_;
    }
    return std::make_shared<const RateBook>(sources_, std::string(date), *newest_, from, to);
}

std::string ServedRates::Summary() const {
    std::string summary = "rates of " + book_->Date() + " for " +
                          std::to_string(book_->PerEuro().size()) + " currencies";
    if (!origin_.empty()) {
        summary += " from " + origin_;
    }
    bool named = false;
    for (std::size_t index = 0; index < sources_.Count(); ++index) {
        const RatesSourceFacts& facts = sources_.Order().facts[index];
        const std::shared_ptr<const RateHistory>& history = sources_[RatesSource{index}];
        if (history == nullptr || history->Empty()) {
            continue;
        }
        summary += named ? ", " : "; ";
        named = true;
        const std::optional<PerEuroRates> newest = history->RatesOn(history->NewestDate());
        summary += std::string(facts.name) + " " + history->NewestDate() + " (" +
                   std::to_string(newest ? newest->size() : 0) + ")";
    }
    return summary;
}

}  // namespace rates
