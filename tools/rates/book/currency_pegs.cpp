#include "tools/rates/book/currency_pegs.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/rates/book/daily_rates.h"

namespace rates {

namespace {

const CurrencyPeg* PegOf(const std::vector<CurrencyPeg>& pegs, std::string_view code) {
    for (const CurrencyPeg& peg : pegs) {
        if (peg.code == code) {
            return &peg;
        }
    }
    return nullptr;
}

}  // namespace

void CheckPegs(const std::vector<CurrencyPeg>& pegs) {
    for (const CurrencyPeg& peg : pegs) {
        const std::string code(peg.code);
        if (peg.code == peg.anchor || !std::isfinite(peg.unitsPerAnchor) ||
            peg.unitsPerAnchor <= 0 || !IsIsoDate(peg.since)) {
            throw std::invalid_argument("the peg of " + code + " is not one");
        }
        if (PegOf(pegs, peg.code) != &peg) {
            throw std::invalid_argument(code + " is pegged twice");
        }
        // A chain of anchors longer than the pegs are many goes round.
        const CurrencyPeg* link = &peg;
        for (std::size_t steps = 0; link != nullptr; ++steps) {
            if (steps == pegs.size()) {
                throw std::invalid_argument("the peg of " + code + " leads back to itself");
            }
            link = PegOf(pegs, link->anchor);
        }
    }
}

}  // namespace rates

namespace rates {

const std::vector<CurrencyPeg>& StatedPegs() {
    static const std::vector<CurrencyPeg> pegs = {
        // The Central Bank of the UAE holds the dirham at 3.6725 per US dollar,
        // formally since November 1997 (before that it was on the SDR); the
        // day within the month is not stated, so its first day is taken.
        {"AED", "USD", 3.6725, "1997-11-01",
         "Central Bank of the UAE: fixed exchange rate of the dirham against the US dollar"},
        // The Monetary Authority of Macao, the pataca's currency board, issues
        // and redeems patacas against Hong Kong dollars at HKD 1 = MOP 1.03;
        // the link to the Hong Kong dollar dates from 1977, with small parity
        // changes until 1983, so the first day taken is after them.
        {"MOP", "HKD", 1.03, "1984-01-01",
         "Monetary Authority of Macao: currency board at HKD 1 = MOP 1.03"},
    };
    return pegs;
}

}  // namespace rates
