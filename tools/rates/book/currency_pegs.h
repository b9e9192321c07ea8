// Currencies of the tool's catalogue that the ECB does not publish but whose
// value is fixed by their monetary authority against one it does publish.
#pragma once

#include <array>
#include <string_view>

namespace rates {

struct CurrencyPeg {
    std::string_view code;
    std::string_view anchor;
    // Units of `code` per unit of `anchor`.
    double unitsPerAnchor;
};

inline constexpr std::array<CurrencyPeg, 2> kCurrencyPegs = {{
    // UAE dirham: held at 3.6725 per US dollar by the Central Bank of the UAE since 1997.
    {"AED", "USD", 3.6725},
    // Macanese pataca: held at 1.03 per Hong Kong dollar by the Monetary Authority of Macao.
    {"MOP", "HKD", 1.03},
}};

}  // namespace rates
