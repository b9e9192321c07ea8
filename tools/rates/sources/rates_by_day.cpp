#include "tools/rates/sources/rates_by_day.h"

#include <utility>

namespace rates {

bool RatesByDay::Add(std::string_view date, std::string_view code, double rate) {
    auto day = days_.find(date);
    if (day == days_.end()) {
        day = days_.emplace(std::string(date), PerEuroRates{}).first;
    }
    return day->second.emplace(std::string(code), rate).second;
}

std::vector<DailyRates> RatesByDay::TakeDays() {
    std::vector<DailyRates> days;
    days.reserve(days_.size());
    for (auto& [date, rates] : days_) {
        days.push_back(DailyRates{date, std::move(rates)});
    }
    days_.clear();
    return days;
}

}  // namespace rates
