// What a conversion request asks for, checked: the parameters fromCurrency,
// toCurrency and amount, each exactly once, and date at most once. Other
// parameters, such as the tool's probe timestamp t, are ignored.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/book/rate_book.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/book/service_error.h"

namespace rates {

struct ConversionRequest {
    std::string from;
    std::string to;
    Amount amount;
    // The rates to convert with: those of the day date= chose, else null for
    // the pair's book served by default.
    std::shared_ptr<const RateBook> book;
    // date= as given, a real YYYY-MM-DD; empty without it.
    std::string date;
};

// Checks, in this order: the query's escapes, each parameter's presence and
// uniqueness (fromCurrency, toCurrency, amount, date), the date, each code
// against the book of the day (unknown, then without a rate), then the amount.
std::variant<ConversionRequest, ServiceError> ReadConversionRequest(std::string_view query,
                                                                    const ServedRates& served);

}  // namespace rates
