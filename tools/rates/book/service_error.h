// The errors the conversion service answers with, each with its own errNum
// and a plain Chinese errMsg. Errors of the request's content come with HTTP
// status 200, as the tool reads only the body; errors of the HTTP request
// itself keep their status.
#pragma once

#include <string>
#include <string_view>

namespace rates {

enum class ServiceErrorKind {
    MissingParameter = 1,
    RepeatedParameter = 2,
    UnknownCurrency = 3,
    UnsupportedCurrency = 4,
    AmountNotDecimal = 5,
    AmountNegative = 6,
    AmountTooLarge = 7,
    MalformedRequest = 8,
    NotFound = 9,
    RequestTooLarge = 10,
    InternalError = 11,
    RequestTimeout = 12,
    // date= is no real calendar date written YYYY-MM-DD.
    MalformedDate = 13,
    // date= is before the first day of rates; subject: that day.
    DateBeforeRates = 14,
    // A currency without a rate on the day date= chose; subject: the code.
    NoRateOnDate = 15,
};

struct ServiceError {
    ServiceErrorKind kind;
    // The parameter or currency code the error is about, where there is one.
    // Only names and validated codes go here, never text from the request.
    std::string subject;
    int httpStatus = 200;
    // The day of the rates, for NoRateOnDate.
    std::string day = {};

    int ErrNum() const { return static_cast<int>(kind); }
    std::string ErrMsg() const;
};

}  // namespace rates
