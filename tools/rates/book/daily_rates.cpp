#include "tools/rates/book/daily_rates.h"

#include <algorithm>

namespace rates {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string WithLine(std::size_t line, const std::string& message) {
    return line == 0 ? message : "line " + std::to_string(line) + ": " + message;
}

}  // namespace

RatesFormatError::RatesFormatError(std::size_t line, const std::string& message)
    : std::runtime_error(WithLine(line, message)), line(line) {}

bool IsIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    const std::string_view year = text.substr(0, 4);
    const std::string_view month = text.substr(5, 2);
    const std::string_view day = text.substr(8, 2);
    for (const std::string_view digits : {year, month, day}) {
        if (!std::all_of(digits.begin(), digits.end(), IsDigit)) {
            return false;
        }
    }
    const int m = Number(month);
    const int d = Number(day);
    return m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(Number(year), m);
}

bool IsCurrencyCode(std::string_view text) {
    return text.size() == 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string Quoted(std::string_view text) {
    constexpr size_t kShown = 40;
    std::string quoted = "'";
    for (const char c : text.substr(0, kShown)) {
        quoted += c >= ' ' && c <= '~' ? c : '?';
    }
    quoted += text.size() > kShown ? "...'" : "'";
    return quoted;
}

}  // namespace rates
