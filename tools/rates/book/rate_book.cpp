#include "tools/rates/book/rate_book.h"

#include <stdexcept>
#include <string>

#include "tools/rates/book/catalogue_codes.h"

namespace rates {

namespace {

// A history that lends itself to a source list without being owned by it.
std::shared_ptr<const RateHistory> Borrowed(const RateHistory& history) {
    return std::shared_ptr<const RateHistory>(std::shared_ptr<const RateHistory>(), &history);
}

// The order of a history alone: one source, then the stated pegs.
const std::shared_ptr<const SourceOrder>& AloneOrder() {
    static const std::shared_ptr<const SourceOrder> order = [] {
        auto alone = std::make_shared<SourceOrder>();
        alone->facts.push_back(RatesSourceFacts{.name = "rates", .firstDay = "1999-01-04"});
        alone->pegsPlace = 1;
        alone->pegs = StatedPegs();
        return alone;
    }();
    return order;
}

}  // namespace

SourceHistories HistoryAlone(std::shared_ptr<const RateHistory> history) {
    SourceHistories sources(AloneOrder());
    sources[RatesSource{0}] = std::move(history);
    return sources;
}

RateBook::RateBook(const SourceHistories& sources, const std::string& date) : date_(date) {
    auto known = std::make_shared<KnownCodes>();
    for (const CurrencyPeg& peg : sources.Order().pegs) {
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
    : RateBook(HistoryAlone(Borrowed(history)), date) {
    if (!history.RatesOn(date)) {
        throw std::invalid_argument("no rates for " + date_);
    }
}

void RateBook::TakeFrom(const SourceHistories& sources, std::size_t first, std::size_t end,
                        std::string_view code, const std::string& earliest) {
    for (std::size_t index = first; index < end && !perEuro_.contains(code); ++index) {
        const RatesSource source{index};
        const std::shared_ptr<const RateHistory>& history = sources[source];
        if (history == nullptr) {
            continue;
        }
        if (std::optional<DatedRate> rate = history->RateOnOrBefore(code, date_, earliest)) {
            perEuro_.emplace(std::string(code), rate->rate);
            origins_.emplace(std::string(code), RateOrigin{std::move(rate->date), source});
        }
    }
}

void RateBook::TakePeg(const SourceHistories& sources, const CurrencyPeg& peg,
                       const std::string& earliest, std::size_t depth) {
    const std::vector<CurrencyPeg>& pegs = sources.Order().pegs;
    if (perEuro_.contains(peg.code) || depth > pegs.size()) {
        return;
    }
    // The anchor comes by the same order as any currency: from the sources
    // before the pegs, from its own peg, then from the sources after them.
    const std::size_t pegsPlace = sources.Order().pegsPlace;
    TakeFrom(sources, 0, pegsPlace, peg.anchor, earliest);
    if (!perEuro_.contains(peg.anchor)) {
        for (const CurrencyPeg& anchorPeg : pegs) {
            if (anchorPeg.code == peg.anchor) {
                TakePeg(sources, anchorPeg, earliest, depth + 1);
            }
        }
    }
    TakeFrom(sources, pegsPlace, sources.Count(), peg.anchor, earliest);
    const auto anchor = perEuro_.find(peg.anchor);
    if (anchor == perEuro_.end()) {
        return;
    }
    // EUR, at 1, has no origin: its day is the book's.
    const auto anchorOrigin = origins_.find(peg.anchor);
    const bool euro = anchorOrigin == origins_.end();
    if ((euro ? date_ : anchorOrigin->second.day) < peg.since) {
        return;
    }
    perEuro_.emplace(std::string(peg.code), anchor->second * peg.unitsPerAnchor);
    origins_.emplace(std::string(peg.code),
                     euro ? RateOrigin{date_, std::nullopt} : anchorOrigin->second);
}

void RateBook::TakeRates(const SourceHistories& sources,
                         std::optional<std::array<std::string_view, 2>> wanted) {
    const std::string earliest = DaysBefore(date_, kRateWindowDays);
    const SourceOrder& order = sources.Order();
    const auto takeAll = [&](std::size_t index) {
        const std::shared_ptr<const RateHistory>& history = sources[RatesSource{index}];
        if (history == nullptr) {
            return;
        }
        if (wanted) {
            TakeFrom(sources, index, index + 1, (*wanted)[0], earliest);
            TakeFrom(sources, index, index + 1, (*wanted)[1], earliest);
            return;
        }
        for (const std::string& code : history->Codes()) {
            TakeFrom(sources, index, index + 1, code, earliest);
        }
    };
    const auto takePegs = [&] {
        for (const CurrencyPeg& peg : order.pegs) {
            if (!wanted || (*wanted)[0] == peg.code || (*wanted)[1] == peg.code) {
                TakePeg(sources, peg, earliest, 0);
            }
        }
    };
    perEuro_["EUR"] = 1.0;
    for (std::size_t index = 0; index < sources.Count(); ++index) {
        if (index == order.pegsPlace) {
            takePegs();
        }
        takeAll(index);
    }
    if (order.pegsPlace >= sources.Count()) {
        takePegs();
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
