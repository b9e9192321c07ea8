#include "tools/rates/book/decimal_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace rates {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsDigit);
}

struct DecimalParts {
    std::string_view whole;
    std::string_view fraction;
};

// Digits, optionally a point and digits, with at least one digit in all.
std::optional<DecimalParts> SplitDecimal(std::string_view text) {
    const size_t point = text.find('.');
    DecimalParts parts{text.substr(0, point), {}};
    if (point != std::string_view::npos) {
        parts.fraction = text.substr(point + 1);
    }
    if (!AllDigits(parts.whole) || !AllDigits(parts.fraction) ||
        parts.whole.size() + parts.fraction.size() == 0) {
        return std::nullopt;
    }
    return parts;
}

std::string_view DropLeadingZeros(std::string_view digits) {
    const size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

std::optional<double> ToDouble(std::string_view text) {
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The power of ten of the leading digit once `value` is rounded to
// `significant` digits, so that 0.0000099999995 at six digits counts as 1e-5.
int DecimalExponent(double value, int significant) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::scientific, significant - 1);
    const char* e = std::find(buffer.data(), result.ptr, 'e');
    int exponent = 0;
    const char* digits = e + 1;
    if (digits < result.ptr && *digits == '+') {
        ++digits;
    }
    std::from_chars(digits, result.ptr, exponent);
    return exponent;
}

std::string FixedTrimmed(double value, int decimals) {
    // The longest double written in full has 309 whole digits.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    std::string text(buffer.data(), result.ptr);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

}  // namespace

std::variant<Amount, AmountProblem> ParseAmount(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::optional<DecimalParts> parts = SplitDecimal(negative ? text.substr(1) : text);
    if (!parts) {
        return AmountProblem::NotDecimal;
    }
    if (negative) {
        return AmountProblem::Negative;
    }
    const std::string_view whole = DropLeadingZeros(parts->whole);
    if (whole.size() > kMaxAmountIntegerDigits || text.size() > kMaxAmountChars) {
        return AmountProblem::TooLarge;
    }
    Amount amount;
    amount.jsonText = whole.empty() ? "0" : std::string(whole);
    if (!parts->fraction.empty()) {
        amount.jsonText += '.';
        amount.jsonText += parts->fraction;
    }
    amount.value = ToDouble(amount.jsonText).value_or(0);
    return amount;
}

std::optional<double> ParseRate(std::string_view text) {
    const std::optional<DecimalParts> parts = SplitDecimal(text);
    if (!parts || parts->whole.empty() || DropLeadingZeros(parts->whole).size() > 12) {
        return std::nullopt;
    }
    const std::optional<double> value = ToDouble(text);
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    return value;
}

std::string FormatRate(double rate) {
    if (rate == 0) {
        return "0";
    }
    constexpr int kSignificant = 6;
    const int decimals = std::max(4, kSignificant - 1 - DecimalExponent(rate, kSignificant));
    return FixedTrimmed(rate, decimals);
}

std::string FormatConvertedAmount(double amount) {
    if (amount == 0) {
        return "0";
    }
    constexpr int kSignificant = 4;
    const int exponent = DecimalExponent(amount, kSignificant);
    const int decimals = exponent >= 0 ? 2 : kSignificant - 1 - exponent;
    return FixedTrimmed(amount, decimals);
}

}  // namespace rates
