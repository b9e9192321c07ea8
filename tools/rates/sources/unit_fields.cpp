#include "tools/rates/sources/unit_fields.h"

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/sources/usable_rate.h"

namespace rates {

std::optional<long long> ParseUnitCount(std::string_view text, long long most) {
    // Ten digits hold every bound a reader sets, and never overflow.
    if (text.empty() || text.size() > 10 || text[0] == '0') {
        return std::nullopt;
    }
    long long value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return std::nullopt;
        }
        value = value * 10 + (digit - '0');
    }
    if (value > most) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> RatePerUnit(double rateOfUnits, double units) {
    const double perUnit = rateOfUnits / units;
    if (!IsUsableRate(perUnit)) {
        return std::nullopt;
    }
    return perUnit;
}

std::optional<std::string> IsoDateOfDotted(std::string_view text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') {
        return std::nullopt;
    }
    std::string iso = std::string(text.substr(6, 4)) + "-" + std::string(text.substr(3, 2)) + "-" +
                      std::string(text.substr(0, 2));
    if (!IsIsoDate(iso)) {
        return std::nullopt;
    }
    return iso;
}

}  // namespace rates
