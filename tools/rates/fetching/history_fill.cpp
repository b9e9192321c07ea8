#include "tools/rates/fetching/history_fill.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace rates {

namespace {

using Day = std::chrono::sys_days;

int Digits(std::string_view text) {
    int value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
    }
    return value;
}

Day DayOf(std::string_view isoDate) {
    return Day{std::chrono::year_month_day{
        std::chrono::year{Digits(isoDate.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(Digits(isoDate.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(Digits(isoDate.substr(8, 2)))}}};
}

std::string IsoOf(Day day) {
    const std::chrono::year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The last day of the year of `day`.
Day YearEndOf(Day day) {
    const std::chrono::year_month_day date{day};
    return Day{date.year() / std::chrono::December / 31};
}

// Adds the pieces of the days `from` to `to` of `series`, a calendar year
// and `maxDays` days at most each.
void AddPieces(const std::string& series, Day from, Day to, int maxDays,
               std::vector<HistoryPiece>& pieces) {
    const std::chrono::days span{std::max(maxDays, 1) - 1};
    while (from <= to) {
        const Day end = std::min({to, YearEndOf(from), from + span});
        pieces.push_back({series, IsoOf(from), IsoOf(end)});
        from = end + std::chrono::days{1};
    }
}

}  // namespace

std::vector<HistoryPiece> LackingPieces(const std::vector<std::string>& allSeries,
                                        const std::vector<SavedFile>& covered,
                                        const std::string& firstDay, const std::string& through,
                                        int maxPieceDays) {
    std::vector<HistoryPiece> pieces;
    if (through < firstDay) {
        return pieces;
    }
    const Day first = DayOf(firstDay);
    const Day last = DayOf(through);
    for (const std::string& series : allSeries) {
        std::vector<std::pair<Day, Day>> spans;
        for (const SavedFile& file : covered) {
            if (!file.piece || file.series == series) {
                spans.emplace_back(DayOf(file.from), DayOf(file.to));
            }
        }
        std::sort(spans.begin(), spans.end());
        // The first day not yet known to be covered.
        Day next = first;
        const auto fill = [&](Day until) {
            if (until - next > std::chrono::days{kRateWindowDays}) {
                AddPieces(series, next, until - std::chrono::days{1}, maxPieceDays, pieces);
            }
        };
        for (const auto& [from, to] : spans) {
            if (from > last) {
                break;
            }
            if (from > next) {
                fill(from);
            }
            next = std::max(next, to + std::chrono::days{1});
        }
        if (next <= last) {
            fill(last + std::chrono::days{1});
        }
    }
    return pieces;
}

}  // namespace rates
