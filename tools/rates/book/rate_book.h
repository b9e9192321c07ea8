// The rates the service answers with on one day: for each currency the rate
// that the sources' order gives (rate_sources.h), with the pegged currencies
// derived from their anchor, and the cross rates between any two of them.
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
    // The rates of `date`: for each currency the first source, in order, with
    // a rate on that day or within kRateWindowDays before it; EUR at 1; a
    // pegged currency from its anchor's rate, after the ECB and before the
    // other banks. Known codes are those of the tool's catalogue, every code
    // with a rate in a source, and EUR.
    RateBook(const SourceHistories& sources, const std::string& date);
    // The same for another date of the same sources: the known codes are
    // shared with `sibling` instead of gathered again.
    RateBook(const SourceHistories& sources, const std::string& date, const RateBook& sibling);
    // The same with the rates of `from` and `to` alone (and their anchors),
    // as a request for a past day needs them.
    RateBook(const SourceHistories& sources, const std::string& date, const RateBook& sibling,
             std::string_view from, std::string_view to);
    // The ECB's rates of `date` alone. Throws std::invalid_argument when
    // `history` has no such date.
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
    struct Origin {
        std::string day;
        std::optional<RatesSource> source;
    };

    // Every code of the sources, or only those `wanted` (two at most).
    void TakeRates(const SourceHistories& sources,
                   std::optional<std::array<std::string_view, 2>> wanted = std::nullopt);
    const std::string& DayOf(std::string_view code) const;

    std::string date_;
    PerEuroRates perEuro_;
    std::map<std::string, Origin, std::less<>> origins_;
    std::shared_ptr<const KnownCodes> known_;
};

// The ECB's rates alone, as a source list.
SourceHistories EcbAlone(std::shared_ptr<const RateHistory> history);

// The book of the newest date in `history`, or of `date` when given.
// Throws std::invalid_argument for an empty history or an absent date.
RateBook MakeRateBook(const RateHistory& history, const std::optional<std::string>& date);

}  // namespace rates
