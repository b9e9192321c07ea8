// Fields that several central banks' files write alike: the number of units
// a rate is given for ("Nominal", "unit"), the rate per unit, and a date
// written DD.MM.YYYY.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rates {

// Digits without a leading zero, from 1 to `most`; nothing for anything
// else.
std::optional<long long> ParseUnitCount(std::string_view text, long long most);

// A rate given for `units` units, per unit, when that can stand as a rate
// (IsUsableRate); nothing when it underflows.
std::optional<double> RatePerUnit(double rateOfUnits, double units);

// DD.MM.YYYY as YYYY-MM-DD, when it is a real calendar date.
std::optional<std::string> IsoDateOfDotted(std::string_view text);

}  // namespace rates
