#include "tools/rates/answers/conversion_answer.h"

#include <string>
#include <variant>

#include "tools/rates/answers/conversion_request.h"
#include "tools/rates/answers/json_writer.h"

namespace rates {

namespace {

// A day before the pair's newest is settled: a new day comes after it. From
// the pair's newest day on, a dated request is answered with the newest rates,
// which the next day replaces like an undated answer.
Freshness FreshnessOf(const ConversionRequest& request, const ServedRates& served) {
    if (request.date.empty() || request.date >= served.NewestDayOf(request.from, request.to)) {
        return Freshness::Current;
    }
    return Freshness::Settled;
}

}  // namespace

HttpAnswer AnswerConversion(std::string_view query, const RateBook& book) {
    return AnswerConversion(query, ServedRates(book));
}

HttpAnswer AnswerConversion(std::string_view query, const ServedRates& served) {
    std::variant<ConversionRequest, ServiceError> read = ReadConversionRequest(query, served);
    if (const ServiceError* error = std::get_if<ServiceError>(&read)) {
        return AnswerError(*error);
    }
    const ConversionRequest& request = std::get<ConversionRequest>(read);
    const RateBook& book =
        request.book != nullptr ? *request.book : served.BookFor(request.from, request.to);
    const double rate = book.CrossRate(request.from, request.to);
    const double converted =
        request.from == request.to ? request.amount.value : request.amount.value * rate;
    std::string body = R"({"errNum":0,"errMsg":"success","retData":{"date":)";
    AppendJsonString(body, book.DayOf(request.from, request.to));
    body += R"(,"time":)";
    AppendJsonString(body, kPublicationTime);
    body += R"(,"fromCurrency":)";
    AppendJsonString(body, request.from);
    body += R"(,"amount":)";
    body += request.amount.jsonText;
    body += R"(,"toCurrency":)";
    AppendJsonString(body, request.to);
    body += R"(,"currency":)";
    body += FormatRate(rate);
    body += R"(,"convertedamount":)";
    body += FormatConvertedAmount(converted);
    body += "}}";
    return {200, std::string(kJsonContentType), std::move(body), FreshnessOf(request, served)};
}

HttpAnswer AnswerError(const ServiceError& error) {
    std::string body = R"({"errNum":)" + std::to_string(error.ErrNum()) + R"(,"errMsg":)";
    AppendJsonString(body, error.ErrMsg());
    body += R"(,"retData":[]})";
    return {error.httpStatus, std::string(kJsonContentType), std::move(body), Freshness::NoStore};
}

}  // namespace rates
