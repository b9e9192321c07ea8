// The ECB euro reference rates of one day, as the rates files give them.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rates {

// Units of each currency per 1 EUR, by ISO 4217 code.
using PerEuroRates = std::map<std::string, double, std::less<>>;

struct DailyRates {
    // YYYY-MM-DD
    std::string date;
    PerEuroRates perEuro;
};

// A rates file that cannot be read; `line` is 1-based, 0 when the fault has no line.
class RatesFormatError : public std::runtime_error {
  public:
    RatesFormatError(std::size_t line, const std::string& message);
    std::size_t line;
};

// A real calendar date written YYYY-MM-DD.
bool IsIsoDate(std::string_view text);

// Three upper-case ASCII letters.
bool IsCurrencyCode(std::string_view text);

// A piece of a file for an error message: in single quotes, cut to 40
// characters, with anything but printable ASCII shown as '?'.
std::string Quoted(std::string_view text);

}  // namespace rates
