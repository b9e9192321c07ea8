#include "tools/rates/book/rates_table.h"

namespace rates {

RatesTable::RatesTable(std::vector<std::string> codes) : codes_(std::move(codes)) {}

void RatesTable::Reserve(std::size_t days) {
    dates_.reserve(days);
    rates_.reserve(days * codes_.size());
}

std::span<double> RatesTable::AddDay(std::string date) {
    dates_.push_back(std::move(date));
    rates_.resize(rates_.size() + codes_.size(), kNoRate);
    return std::span<double>(rates_).last(codes_.size());
}

PerEuroRates RatesTable::RatesOf(std::size_t day) const {
    PerEuroRates rates;
    for (std::size_t code = 0; code < codes_.size(); ++code) {
        if (const double rate = Rate(day, code); rate != kNoRate) {
            rates.emplace(codes_[code], rate);
        }
    }
    return rates;
}

std::vector<double> RatesTable::TakeRates() {
    return std::move(rates_);
}

}  // namespace rates
