// The rates the service answers with on one day: for each currency the rate
// that the sources' order gives (rate_sources.h), with the pegged currencies
// derived from their anchor at the pegs' place in that order, and the cross
// rates between any two of them.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/rate_sources.h"

namespace rates {

enum class CodeStanding {
    // A rate is there for the book's date.
    Available,
    // A real currency the service knows of, without a rate for that date.
    Unsupported,
    // No currency the service knows of.
    Unknown,
};

class RateBook {
  public:
    // The rates of `date`: for each currency the first source, in the order
    // of `sources`, with a rate on that day or within kRateWindowDays before
    // it; EUR at 1; a pegged currency from its anchor's rate, at the pegs'
    // place in the order and from the peg's first day on. Known codes are
    // those of the tool's catalogue, the pegged ones, every code with a rate
    // in a source, and EUR.
    RateBook(const SourceHistories& sources, const std::string& date);
    // The same for another date of the same sources: the known codes are
    // shared with `sibling` instead of gathered again.
    RateBook(const SourceHistories& sources, const std::string& date, const RateBook& sibling);
    // The same with the rates of `from` and `to` alone (and their anchors),
    // as a request for a past day needs them.
    RateBook(const SourceHistories& sources, const std::string& date, const RateBook& sibling,
             std::string_view from, std::string_view to);
    // The rates of `date` of one history alone, with the stated pegs. Throws
    // std::invalid_argument when `history` has no such date.
    RateBook(const RateHistory& history, const std::string& date);

    const std::string& Date() const { return date_; }
    const PerEuroRates& PerEuro() const { return perEuro_; }

    CodeStanding Standing(std::string_view code) const;
    // Units of `to` per unit of `from`: per-EUR(to) / per-EUR(from), exactly
    // 1 for the same code. Throws std::out_of_range unless both are Available.
    double CrossRate(std::string_view from, std::string_view to) const;
    // The day the rates of a conversion are from: the older of the two
    // currencies' days (EUR's is the book's date). Both must be Available.
    const std::string& DayOf(std::string_view from, std::string_view to) const;
    // Where the rate of an Available code came from; nothing for EUR.
    std::optional<RatesSource> SourceOf(std::string_view code) const;

  private:
    using KnownCodes = std::set<std::string, std::less<>>;
    // Where a code's rate came from: the day of the rate and its source.
    struct RateOrigin {
        std::string day;
        std::optional<RatesSource> source;
    };

    // Every code of the sources, or only those `wanted` (two at most).
    void TakeRates(const SourceHistories& sources,
                   std::optional<std::array<std::string_view, 2>> wanted = std::nullopt);
    const std::string& DayOf(std::string_view code) const;
    // Takes `code` from the first of the sources in the places from `first`
    // to before `end` that has it, unless it has a rate already.
    void TakeFrom(const SourceHistories& sources, std::size_t first, std::size_t end,
                  std::string_view code, const std::string& earliest);
    // Takes a pegged currency from its anchor, the anchor first when it is
    // pegged too; `depth` bounds a chain that would go round.
    void TakePeg(const SourceHistories& sources, const CurrencyPeg& peg,
                 const std::string& earliest, std::size_t depth);

    std::string date_;
    PerEuroRates perEuro_;
    std::map<std::string, RateOrigin, std::less<>> origins_;
    std::shared_ptr<const KnownCodes> known_;
};

// One history alone, as a source list, with the stated pegs after it.
SourceHistories HistoryAlone(std::shared_ptr<const RateHistory> history);

// The book of the newest date in `history`, or of `date` when given.
// Throws std::invalid_argument for an empty history or an absent date.
RateBook MakeRateBook(const RateHistory& history, const std::optional<std::string>& date);

}  // namespace rates
