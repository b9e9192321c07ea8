// Whether a figure read from a rates file, once divided by the units it is
// quoted for, can stand as a rate: finite, positive and normal. A figure
// that underflows to 0 would read as no rate at all, and a subnormal one has
// lost its digits.
#pragma once

#include <cmath>

namespace rates {

inline bool IsUsableRate(double rate) {
    return std::isnormal(rate) && rate > 0;
}

}  // namespace rates
