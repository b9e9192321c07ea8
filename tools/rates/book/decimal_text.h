// Plain decimal numbers as the rates service reads and writes them: amounts
// from the query, rates from the ECB files, and the figures of a reply, which
// the tool shows character for character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rates {

// Whole-number digits an amount may have; beyond this a double no longer
// holds cents, and the converted figure would be noise.
inline constexpr std::size_t kMaxAmountIntegerDigits = 15;
// Longest amount text taken at all, fraction included.
inline constexpr std::size_t kMaxAmountChars = 64;

enum class AmountProblem { NotDecimal, Negative, TooLarge };

struct Amount {
    // The amount as a JSON number: the client's digits with leading zeros
    // dropped, "0" before a bare point and no point without digits after it.
    std::string jsonText;
    double value = 0;
};

// An amount is digits with at most one decimal point and at least one digit;
// no sign, exponent, space or group separator. A leading minus before such
// digits is reported as Negative, even for zero.
std::variant<Amount, AmountProblem> ParseAmount(std::string_view text);

// A rate in a rates file: digits, optionally a point and more digits, at most
// 12 whole digits, greater than zero.
std::optional<double> ParseRate(std::string_view text);

// A rate: no exponent, at least six significant digits and at least four
// decimals, trailing zeros dropped ("162.35", "0.144746", "0.0000439192").
std::string FormatRate(double rate);

// A converted amount: two decimals from 1 up, four significant digits below
// 1, trailing zeros dropped; a non-zero amount never shows as 0.
std::string FormatConvertedAmount(double amount);

}  // namespace rates
