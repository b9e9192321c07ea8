#include "tools/rates/book/rate_sources.h"

#include <chrono>
#include <cstdio>

namespace rates {

namespace {

int Digits(std::string_view text) {
    int value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
    }
    return value;
}

std::chrono::sys_days DayOf(std::string_view isoDate) {
    return std::chrono::year_month_day{
        std::chrono::year{Digits(isoDate.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(Digits(isoDate.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(Digits(isoDate.substr(8, 2)))}};
}

std::string IsoDate(std::chrono::year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

}  // namespace

std::string DaysBefore(std::string_view isoDate, int days) {
    return IsoDate(std::chrono::year_month_day{DayOf(isoDate) - std::chrono::days{days}});
}

std::string DateOf(std::chrono::system_clock::time_point now) {
    return IsoDate(std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now)});
}

std::string LatestPublishableDay(RatesSource source, std::string_view today) {
    return DaysBefore(today, -FactsOf(source).daysAheadAtMost);
}

int DaysBetween(std::string_view earlier, std::string_view later) {
    return static_cast<int>((DayOf(later) - DayOf(earlier)).count());
}

}  // namespace rates
