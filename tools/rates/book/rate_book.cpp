#include "tools/rates/book/rate_book.h"

#include <stdexcept>
#include <string>

#include "tools/rates/book/catalogue_codes.h"
#include "tools/rates/book/currency_pegs.h"

namespace rates {

namespace {

// A history that lends itself to a source list without being owned by it.
std::shared_ptr<const RateHistory> Borrowed(const RateHistory& history) {
    return std::shared_ptr<const RateHistory>(std::shared_ptr<const RateHistory>(), &history);
}

}  // namespace

SourceHistories EcbAlone(std::shared_ptr<const RateHistory> history) {
    SourceHistories sources;
    sources[IndexOf(RatesSource::Ecb)] = std::move(history);
    return sources;
}

RateBook::RateBook(const SourceHistories& sources, const std::string& date) : date_(date) {
    auto known = std::make_shared<KnownCodes>();
    for (const CurrencyPeg& peg : kCurrencyPegs) {
        known->emplace(peg.code);
    }
    known->insert(CatalogueCodes().begin(), CatalogueCodes().end());
    for (const std::shared_ptr<const RateHistory>& history : sources) {
        if (history != nullptr) {
            known->insert(history->Codes().begin(), history->Codes().end());
        }
    }
    known->insert("EUR");
    known_ = std::move(known);
    TakeRates(sources);
}

RateBook::RateBook(const SourceHistories& sources, const std::string& date, const RateBook& sibling)
    : date_(date), known_(sibling.known_) {
    TakeRates(sources);
}

RateBook::RateBook(const SourceHistories& sources, const std::string& date, const RateBook& sibling,
                   std::string_view from, std::string_view to)
    : date_(date), known_(sibling.known_) {
    TakeRates(sources, std::array<std::string_view, 2>{from, to});
}

RateBook::RateBook(const RateHistory& history, const std::string& date)
    : RateBook(EcbAlone(Borrowed(history)), date) {
    if (!history.RatesOn(date)) {
        throw std::invalid_argument("no rates for " + date_);
    }
}

void RateBook::TakeRates(const SourceHistories& sources,
                         std::optional<std::array<std::string_view, 2>> wanted) {
    const std::string earliest = DaysBefore(date_, kRateWindowDays);
    const auto isWanted = [&](std::string_view code) {
        return !wanted || (*wanted)[0] == code || (*wanted)[1] == code;
    };
    const auto take = [&](RatesSource source, std::string_view code) {
        const std::shared_ptr<const RateHistory>& history = sources[IndexOf(source)];
        if (history == nullptr || perEuro_.contains(code)) {
            return;
        }
        if (std::optional<DatedRate> rate = history->RateOnOrBefore(code, date_, earliest)) {
            perEuro_.emplace(std::string(code), rate->rate);
            origins_.emplace(std::string(code), Origin{std::move(rate->date), source});
        }
    };
    const auto takeAll = [&](RatesSource source) {
        if (wanted) {
            take(source, (*wanted)[0]);
            take(source, (*wanted)[1]);
        } else if (const std::shared_ptr<const RateHistory>& history = sources[IndexOf(source)]) {
            for (const std::string& code : history->Codes()) {
                take(source, code);
            }
        }
    };
    perEuro_["EUR"] = 1.0;
    takeAll(RatesSource::Ecb);
    // A fixed peg is exact, so it goes before any bank's cross rate of the
    // pegged currency; its anchor comes by the same order as any currency.
    for (const CurrencyPeg& peg : kCurrencyPegs) {
        if (!isWanted(peg.code)) {
            continue;
        }
        if (wanted) {
            take(RatesSource::Ecb, peg.anchor);
        }
        for (const RatesSource source :
             {RatesSource::NorgesBank, RatesSource::BankOfRussia, RatesSource::Snapshots}) {
            take(source, peg.anchor);
        }
        const auto anchor = perEuro_.find(peg.anchor);
        if (anchor != perEuro_.end() && !perEuro_.contains(peg.code)) {
            perEuro_.emplace(std::string(peg.code), anchor->second * peg.unitsPerAnchor);
            const Origin& anchorOrigin = origins_.at(std::string(peg.anchor));
            origins_.emplace(std::string(peg.code), anchorOrigin);
        }
    }
    takeAll(RatesSource::NorgesBank);
    takeAll(RatesSource::BankOfRussia);
    takeAll(RatesSource::Snapshots);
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
    return toRate->second / fromRate->second;
}

const std::string& RateBook::DayOf(std::string_view code) const {
    const auto origin = origins_.find(code);
    return origin != origins_.end() ? origin->second.day : date_;
}

const std::string& RateBook::DayOf(std::string_view from, std::string_view to) const {
    const std::string& fromDay = DayOf(from);
    const std::string& toDay = DayOf(to);
    return toDay < fromDay ? toDay : fromDay;
}

std::optional<RatesSource> RateBook::SourceOf(std::string_view code) const {
    const auto origin = origins_.find(code);
    return origin != origins_.end() ? origin->second.source : std::nullopt;
}

RateBook MakeRateBook(const RateHistory& history, const std::optional<std::string>& date) {
    if (history.Empty()) {
        throw std::invalid_argument("no rates at all");
    }
    return RateBook(history, date.value_or(history.NewestDate()));
}

}  // namespace rates
