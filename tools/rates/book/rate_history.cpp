#include "tools/rates/book/rate_history.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

namespace rates {

std::size_t RateHistory::Column(const std::string& code) {
    const auto [place, added] = columns_.try_emplace(code, columnCodes_.size());
    if (added) {
        columnCodes_.push_back(code);
    }
    return place->second;
}

const RateHistory::Day* RateHistory::Find(std::string_view date) const {
    const auto found =
        std::lower_bound(days_.begin(), days_.end(), date,
                         [](const Day& day, std::string_view wanted) { return day.date < wanted; });
    return found != days_.end() && found->date == date ? &*found : nullptr;
}

double* RateHistory::RowFor(const std::string& date, Adding& adding) {
    const std::size_t width = columnCodes_.size();
    const auto sortedEnd = days_.begin() + static_cast<std::ptrdiff_t>(adding.sortedCount);
    const auto known =
        std::lower_bound(days_.begin(), sortedEnd, date,
                         [](const Day& day, std::string_view wanted) { return day.date < wanted; });
    std::size_t index = 0;
    if (known != sortedEnd && known->date == date) {
        index = static_cast<std::size_t>(known - days_.begin());
    } else if (const auto found = adding.newDays.find(date); found != adding.newDays.end()) {
        index = found->second;
    } else {
        adding.newDays.emplace(date, days_.size());
        days_.push_back({date, rates_.size(), width});
        rates_.resize(rates_.size() + width, kNoRate);
        return rates_.data() + days_.back().offset;
    }
    Day& day = days_[index];
    if (day.width < width) {
        // Too narrow for a column added since: it moves to the end, widened.
        const std::size_t offset = rates_.size();
        rates_.resize(offset + width, kNoRate);
        std::copy_n(rates_.begin() + static_cast<std::ptrdiff_t>(day.offset), day.width,
                    rates_.begin() + static_cast<std::ptrdiff_t>(offset));
        day.offset = offset;
        day.width = width;
    }
    return rates_.data() + day.offset;
}

void RateHistory::PutNewDaysInOrder(std::size_t sortedCount) {
    const auto byDate = [](const Day& a, const Day& b) { return a.date < b.date; };
    const auto sortedEnd = days_.begin() + static_cast<std::ptrdiff_t>(sortedCount);
    if (sortedEnd == days_.end()) {
        return;
    }
    std::sort(sortedEnd, days_.end(), byDate);
    if (sortedEnd != days_.begin() && byDate(*sortedEnd, *std::prev(sortedEnd))) {
        std::inplace_merge(days_.begin(), sortedEnd, days_.end(), byDate);
    }
}

void RateHistory::Add(const std::vector<DailyRates>& days) {
    Adding adding{days_.size(), {}};
    std::vector<std::size_t> columnOf;
    for (const DailyRates& day : days) {
        columnOf.clear();
        for (const auto& [code, rate] : day.perEuro) {
            columnOf.push_back(Column(code));
            // A day's codes come in order: into a history without codes yet
            // each goes in at the end.
            codes_.insert(codes_.end(), code);
        }
        double* row = RowFor(day.date, adding);
        auto column = columnOf.begin();
        for (const auto& [code, rate] : day.perEuro) {
            row[*column++] = rate;
        }
    }
    PutNewDaysInOrder(adding.sortedCount);
}

void RateHistory::Add(RatesTable table) {
    std::vector<bool> hasRate(table.Codes().size(), false);
    for (std::size_t day = 0; day < table.DayCount(); ++day) {
        for (std::size_t code = 0; code < table.Codes().size(); ++code) {
            if (table.Rate(day, code) != kNoRate) {
                hasRate[code] = true;
            }
        }
    }
    for (std::size_t code = 0; code < hasRate.size(); ++code) {
        if (hasRate[code]) {
            codes_.insert(table.Codes()[code]);
        }
    }
    if (days_.empty() && columnCodes_.empty()) {
        // The usual case, the shipped history alone: its rates become the
        // history's as they are. A history emptied by erasing keeps its
        // columns, so its rows are the table's only when it never had any.
        for (const std::string& code : table.Codes()) {
            Column(code);
        }
        const std::size_t width = table.Codes().size();
        for (std::size_t day = 0; day < table.DayCount(); ++day) {
            days_.push_back({table.Date(day), day * width, width});
        }
        rates_ = table.TakeRates();
        PutNewDaysInOrder(0);
        return;
    }
    std::vector<std::size_t> columnOf;
    for (const std::string& code : table.Codes()) {
        columnOf.push_back(Column(code));
    }
    Adding adding{days_.size(), {}};
    for (std::size_t day = 0; day < table.DayCount(); ++day) {
        double* row = RowFor(table.Date(day), adding);
        for (std::size_t code = 0; code < columnOf.size(); ++code) {
            if (const double rate = table.Rate(day, code); rate != kNoRate) {
                row[columnOf[code]] = rate;
            }
        }
    }
    PutNewDaysInOrder(adding.sortedCount);
}

const std::string& RateHistory::NewestDate() const {
    return days_.back().date;
}

std::optional<PerEuroRates> RateHistory::RatesOn(std::string_view date) const {
    const Day* day = Find(date);
    if (day == nullptr) {
        return std::nullopt;
    }
    PerEuroRates rates;
    for (std::size_t column = 0; column < day->width; ++column) {
        if (const double rate = rates_[day->offset + column]; rate != kNoRate) {
            rates.emplace(columnCodes_[column], rate);
        }
    }
    return rates;
}

std::optional<std::string> RateHistory::DayOnOrBefore(std::string_view date) const {
    const auto after =
        std::upper_bound(days_.begin(), days_.end(), date,
                         [](std::string_view wanted, const Day& day) { return wanted < day.date; });
    if (after == days_.begin()) {
        return std::nullopt;
    }
    return std::prev(after)->date;
}

std::optional<DatedRate> RateHistory::RateOnOrBefore(std::string_view code, std::string_view date,
                                                     std::string_view earliest) const {
    const auto column = columns_.find(code);
    if (column == columns_.end()) {
        return std::nullopt;
    }
    auto after =
        std::upper_bound(days_.begin(), days_.end(), date,
                         [](std::string_view wanted, const Day& day) { return wanted < day.date; });
    while (after != days_.begin()) {
        const Day& day = *--after;
        if (day.date < earliest) {
            break;
        }
        if (column->second < day.width) {
            if (const double rate = rates_[day.offset + column->second]; rate != kNoRate) {
                return DatedRate{rate, day.date};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> RateHistory::NewestDateOf(std::string_view code) const {
    const auto column = columns_.find(code);
    if (column == columns_.end()) {
        return std::nullopt;
    }
    for (auto day = days_.rbegin(); day != days_.rend(); ++day) {
        if (column->second < day->width && rates_[day->offset + column->second] != kNoRate) {
            return day->date;
        }
    }
    return std::nullopt;
}

void RateHistory::Merge(const RateHistory& other) {
    std::vector<std::size_t> columnOf;
    columnOf.reserve(other.columnCodes_.size());
    for (const std::string& code : other.columnCodes_) {
        columnOf.push_back(Column(code));
    }
    Adding adding{days_.size(), {}};
    for (const Day& day : other.days_) {
        double* row = RowFor(day.date, adding);
        for (std::size_t column = 0; column < day.width; ++column) {
            if (const double rate = other.rates_[day.offset + column]; rate != kNoRate) {
                row[columnOf[column]] = rate;
            }
        }
    }
    codes_.insert(other.codes_.begin(), other.codes_.end());
    PutNewDaysInOrder(adding.sortedCount);
}

RatesTable RateHistory::AsTable() const {
    RatesTable table(columnCodes_);
    table.Reserve(days_.size());
    for (const Day& day : days_) {
        const std::span<double> row = table.AddDay(day.date);
        std::copy_n(rates_.begin() + static_cast<std::ptrdiff_t>(day.offset), day.width,
                    row.begin());
    }
    return table;
}

void RateHistory::ForgetCodesWithoutRates(const std::vector<std::string>& codes) {
    for (const std::string& code : codes) {
        if (!NewestDateOf(code)) {
            codes_.erase(code);
        }
    }
}

void RateHistory::Erase(std::string_view date, std::string_view code) {
    const Day* day = Find(date);
    const auto column = columns_.find(code);
    if (day == nullptr || column == columns_.end() || column->second >= day->width) {
        return;
    }
    double* row = rates_.data() + day->offset;
    row[column->second] = kNoRate;
    if (std::all_of(row, row + day->width, [](double rate) { return rate == kNoRate; })) {
        days_.erase(days_.begin() + (day - days_.data()));
    }
    ForgetCodesWithoutRates({column->first});
}

void RateHistory::EraseDay(std::string_view date) {
    const Day* day = Find(date);
    if (day == nullptr) {
        return;
    }
    std::vector<std::string> codes;
    for (std::size_t column = 0; column < day->width; ++column) {
        if (rates_[day->offset + column] != kNoRate) {
            codes.push_back(columnCodes_[column]);
        }
    }
    days_.erase(days_.begin() + (day - days_.data()));
    ForgetCodesWithoutRates(codes);
}

}  // namespace rates
