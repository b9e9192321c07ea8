/*
 * Builds the rate book of one date from a RateHistory. TakeRates copies that date's per-EUR rates,
 * sets EUR to 1 and derives pegged currencies, while the set of known codes is gathered once and
 * then shared with sibling books through a shared pointer. Standing and CrossRate answer from
 * those two.
 */
#include "tools/rates/rate_book.h"

#include <stdexcept>
#include <string>

#include "conversion/currency_catalogue.h"
#include "tools/rates/currency_pegs.h"

namespace rates {

namespace {

// The code follows the first space; with no space, find gives npos, npos + 1 wraps to 0, and the
// whole entry is taken.
std::string CatalogueCode(std::u16string_view entry) {
    const std::u16string_view code = entry.substr(entry.find(u' ') + 1);
    return std::string(code.begin(), code.end());
}

}  // namespace

RateBook::RateBook(const RateHistory& history, const std::string& date) : date_(date) {
    TakeRates(history);
    auto known = std::make_shared<KnownCodes>();
    for (const CurrencyPeg& peg : kCurrencyPegs) {
        known->emplace(peg.code);
    }
    for (const std::u16string_view entry : conversion::kCurrencyCatalogue) {
        known->insert(CatalogueCode(entry));
    }
    known->insert(history.Codes().begin(), history.Codes().end());
    known->insert("EUR");
    known_ = std::move(known);
}

RateBook::RateBook(const RateHistory& history, const std::string& date, const RateBook& sibling)
    : date_(date), known_(sibling.known_) {
    TakeRates(history);
}

void RateBook::TakeRates(const RateHistory& history) {
    std::optional<PerEuroRates> published = history.RatesOn(date_);
    if (!published) {
        throw std::invalid_argument("no rates for " + date_);
    }
    perEuro_ = std::move(*published);
    // Set after the published rates, so EUR is exactly 1 even if a file lists it.
    perEuro_["EUR"] = 1.0;
    for (const CurrencyPeg& peg : kCurrencyPegs) {
        const auto anchor = perEuro_.find(peg.anchor);
        // A published rate for the pegged code wins over a derived one; an anchor at 2.0 per EUR
        // with 3 units per anchor gives 6.0.
        if (anchor != perEuro_.end() && !perEuro_.contains(peg.code)) {
            perEuro_.emplace(std::string(peg.code), anchor->second * peg.unitsPerAnchor);
        }
    }
}

CodeStanding RateBook::Standing(std::string_view code) const {
    if (perEuro_.contains(code)) {
        return CodeStanding::Available;
    }
    return known_->contains(code) ? CodeStanding::Unsupported : CodeStanding::Unknown;
}

double RateBook::CrossRate(std::string_view from, std::string_view to) const {
    if (from == to) {
        return 1.0;
    }
    const auto toRate = perEuro_.find(to);
    const auto fromRate = perEuro_.find(from);
    if (toRate == perEuro_.end() || fromRate == perEuro_.end()) {
        throw std::out_of_range("no rate for " + std::string(toRate == perEuro_.end() ? to : from));
    }
    // With USD at 1.1 and GBP at 0.88 per EUR, from USD to GBP gives 0.88 / 1.1 = 0.8.
    return toRate->second / fromRate->second;
}

RateBook MakeRateBook(const RateHistory& history, const std::optional<std::string>& date) {
    if (history.Empty()) {
        throw std::invalid_argument("no rates at all");
    }
    return RateBook(history, date.value_or(history.NewestDate()));
}

}  // namespace rates
