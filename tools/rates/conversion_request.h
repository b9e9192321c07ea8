// What a conversion request asks for, checked: the parameters fromCurrency,
// toCurrency and amount, each exactly once. Other parameters, such as the
// tool's probe timestamp t, are ignored.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tools/rates/decimal_text.h"
#include "tools/rates/rate_book.h"
#include "tools/rates/service_error.h"

namespace rates {

struct ConversionRequest {
    std::string from;
    std::string to;
    Amount amount;
};

// Checks, in this order: the query's escapes, each parameter's presence and
// uniqueness (fromCurrency, toCurrency, amount), each code against the book
// (unknown, then without a rate), then the amount.
std::variant<ConversionRequest, ServiceError> ReadConversionRequest(std::string_view query,
                                                                    const RateBook& book);

}  // namespace rates
