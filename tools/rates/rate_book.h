// The rates the service answers with: those of one reference date, with the
// pegged currencies derived, and the cross rates between any two of them.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tools/rates/daily_rates.h"
#include "tools/rates/rate_history.h"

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
    // The rates of `date`, EUR at 1, plus every peg whose anchor has a rate
    // and whose currency has none of its own. Known codes are those of the
    // tool's catalogue, every code with a rate in `history` and EUR.
    // Throws std::invalid_argument when `history` has no such date.
    RateBook(const RateHistory& history, const std::string& date);
    // The same for another date of the history that `sibling` was made
    // from: the known codes are shared with it instead of gathered again.
    RateBook(const RateHistory& history, const std::string& date, const RateBook& sibling);

    const std::string& Date() const { return date_; }
    const PerEuroRates& PerEuro() const { return perEuro_; }

    CodeStanding Standing(std::string_view code) const;
    // Units of `to` per unit of `from`: per-EUR(to) / per-EUR(from), exactly
    // 1 for the same code. Throws std::out_of_range unless both are Available.
    double CrossRate(std::string_view from, std::string_view to) const;

  private:
    using KnownCodes = std::set<std::string, std::less<>>;

    void TakeRates(const RateHistory& history);

    std::string date_;
    PerEuroRates perEuro_;
    std::shared_ptr<const KnownCodes> known_;
};

// The book of the newest date in `history`, or of `date` when given.
// Throws std::invalid_argument for an empty history or an absent date.
RateBook MakeRateBook(const RateHistory& history, const std::optional<std::string>& date);

}  // namespace rates
