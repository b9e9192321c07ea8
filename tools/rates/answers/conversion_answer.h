// The conversion endpoint, GET /microservice/currency, as a function from the
// raw query to the answer. The tool reads retData's entries 0, 3, 5 and 6 by
// position, so the members stand in a fixed order:
// {"errNum":0,"errMsg":"success","retData":{"date":..,"time":..,
//  "fromCurrency":..,"amount":..,"toCurrency":..,"currency":RATE,
//  "convertedamount":AMOUNT}}
// Errors: {"errNum":N,"errMsg":"...","retData":[]}.
#pragma once

#include <string_view>

#include "tools/rates/answers/http_answer.h"
#include "tools/rates/book/rate_book.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/book/service_error.h"

namespace rates {

inline constexpr std::string_view kConversionPath = "/microservice/currency";

// The ECB publishes its reference rates at about 16:00 CET; that is the time
// every reply carries with the reference date.
inline constexpr std::string_view kPublicationTime = "16:00:00";

// With date=YYYY-MM-DD the rates of that day (or the nearest earlier one
// with rates, or the newest for a later date), and retData's date names it.
HttpAnswer AnswerConversion(std::string_view query, const ServedRates& served);
// From one book alone, as ServedRates(book) would answer.
HttpAnswer AnswerConversion(std::string_view query, const RateBook& book);

// The JSON error body and status of `error`.
HttpAnswer AnswerError(const ServiceError& error);

}  // namespace rates
