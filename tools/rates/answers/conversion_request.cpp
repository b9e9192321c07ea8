#include "tools/rates/answers/conversion_request.h"

#include <array>
#include <optional>

#include "tools/rates/answers/query_string.h"

namespace rates {

namespace {

constexpr std::array<std::string_view, 3> kParameterNames = {"fromCurrency", "toCurrency",
                                                             "amount"};

constexpr std::string_view kDateParameter = "date";

// `dated`: the day was chosen by date=, so a code without a rate is named
// with the day.
std::optional<ServiceError> CheckCode(std::string_view parameter, const std::string& code,
                                      const RateBook& book, bool dated) {
    const CodeStanding standing =
        IsCurrencyCode(code) ? book.Standing(code) : CodeStanding::Unknown;
    switch (standing) {
        case CodeStanding::Available:
            return std::nullopt;
        case CodeStanding::Unsupported:
            if (dated) {
                return ServiceError{ServiceErrorKind::NoRateOnDate, code, 200, book.Date()};
            }
            return ServiceError{ServiceErrorKind::UnsupportedCurrency, code};
        case CodeStanding::Unknown:
            return ServiceError{ServiceErrorKind::UnknownCurrency, std::string(parameter)};
    }
    return ServiceError{ServiceErrorKind::UnknownCurrency, std::string(parameter)};
}

ServiceErrorKind KindOf(AmountProblem problem) {
    switch (problem) {
        case AmountProblem::NotDecimal:
            return ServiceErrorKind::AmountNotDecimal;
        case AmountProblem::Negative:
            return ServiceErrorKind::AmountNegative;
        case AmountProblem::TooLarge:
            return ServiceErrorKind::AmountTooLarge;
    }
    return ServiceErrorKind::AmountNotDecimal;
}

}  // namespace

std::variant<ConversionRequest, ServiceError> ReadConversionRequest(std::string_view query,
                                                                    const ServedRates& served) {
    const std::optional<std::vector<QueryParameter>> parameters = SplitQuery(query);
    if (!parameters) {
        return ServiceError{ServiceErrorKind::MalformedRequest, {}};
    }
    std::array<const std::string*, kParameterNames.size()> values{};
    for (size_t i = 0; i < kParameterNames.size(); ++i) {
        for (const QueryParameter& parameter : *parameters) {
            if (parameter.name != kParameterNames[i]) {
                continue;
            }
            if (values[i] != nullptr) {
                return ServiceError{ServiceErrorKind::RepeatedParameter,
                                    std::string(kParameterNames[i])};
            }
            values[i] = &parameter.value;
        }
        if (values[i] == nullptr) {
            return ServiceError{ServiceErrorKind::MissingParameter,
                                std::string(kParameterNames[i])};
        }
    }
    const std::string* date = nullptr;
    for (const QueryParameter& parameter : *parameters) {
        if (parameter.name == kDateParameter) {
            if (date != nullptr) {
                return ServiceError{ServiceErrorKind::RepeatedParameter,
                                    std::string(kDateParameter)};
            }
            date = &parameter.value;
        }
    }
    std::shared_ptr<const RateBook> book;
    if (date != nullptr) {
        auto dated = served.BookOn(*date, *values[0], *values[1]);
        if (const ServiceError* error = std::get_if<ServiceError>(&dated)) {
            return *error;
        }
        book = std::get<std::shared_ptr<const RateBook>>(std::move(dated));
    }
    const RateBook& rates = book != nullptr ? *book : served.BookFor(*values[0], *values[1]);
    for (size_t i = 0; i < 2; ++i) {
        if (std::optional<ServiceError> error =
                CheckCode(kParameterNames[i], *values[i], rates, date != nullptr)) {
            return *error;
        }
    }
    std::variant<Amount, AmountProblem> amount = ParseAmount(*values[2]);
    if (const AmountProblem* problem = std::get_if<AmountProblem>(&amount)) {
        return ServiceError{KindOf(*problem), {}};
    }
    return ConversionRequest{*values[0], *values[1], std::get<Amount>(std::move(amount)),
                             std::move(book), date != nullptr ? *date : std::string()};
}

}  // namespace rates
