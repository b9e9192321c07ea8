// Currencies whose value their monetary authority holds fixed against
// another: the rate of such a currency is its anchor's rate times the peg,
// from the peg's first day on. An anchor may itself be pegged.
#pragma once

#include <string_view>
#include <vector>

namespace rates {

struct CurrencyPeg {
    std::string_view code;
    std::string_view anchor;
    // Units of `code` per unit of `anchor`.
    double unitsPerAnchor;
    // The first day (YYYY-MM-DD) on which it holds; before it the peg gives
    // nothing.
    std::string_view since;
    // Where the peg is stated: the law or the authority's statement.
    std::string_view statedBy;
};

// Throws std::invalid_argument for a peg whose anchor leads back to itself,
// a currency pegged twice, a peg on itself, a rate that is not positive and
// finite, or a first day that is no date.
void CheckPegs(const std::vector<CurrencyPeg>& pegs);

}  // namespace rates

namespace rates {

// The pegs of the tool's catalogue: currencies that no central bank among
// the sources may quote near a day, yet whose value is fixed by law or by
// their authority's standing statement.
const std::vector<CurrencyPeg>& StatedPegs();

}  // namespace rates
