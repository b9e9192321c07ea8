#include "tools/rates/sources/monetary_authority_of_macao_reader.h"

#include <optional>
#include <string>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/sources/json_scanner.h"
#include "tools/rates/sources/rates_by_day.h"
#include "tools/rates/sources/unit_fields.h"

namespace rates {

namespace {

using Kind = JsonNode::Kind;

// The entries that carry no exchange rate: a liquidity figure, unit 0.
constexpr std::string_view kNotACurrency = "LIQ";

// The members read, of the reply and of its entries; bid, id and type are
// passed over.
constexpr std::string_view kReadMembers[] = {"code",     "message", "data",    "date",
                                             "currency", "unit",    "usdMean", "usdMeanValue"};

// A whole number as the API writes it: digits without a leading zero and
// optionally a point and zeros ("100.0"), from 1 to the bound. A unit of 0
// has no whole digits but the zero, so it is never taken.
std::optional<long long> ParseUnit(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    if (point != std::string_view::npos) {
        const std::string_view zeros = text.substr(point + 1);
        if (zeros.empty() || zeros.find_first_not_of('0') != std::string_view::npos) {
            return std::nullopt;
        }
    }
    return ParseUnitCount(whole, kMaxMonetaryAuthorityOfMacaoUnit);
}

// "YYYY-MM-DD 00:00:00" or "YYYY-MM-DD", when it is a real calendar date.
std::optional<std::string> IsoDateOf(std::string_view text) {
    const std::string_view date = text.substr(0, 10);
    const std::string_view time = text.substr(date.size());
    if (!IsIsoDate(date) || !(time.empty() || time == " 00:00:00")) {
        return std::nullopt;
    }
    return std::string(date);
}

void RequireSuccess(const JsonNode& root) {
    RequireObject(root, "the reply");
    const JsonNode& code = RequireMember(root, "code", Kind::Number, "the reply");
    if (code.text != "0") {
        const JsonNode* message = root.Find("message");
        throw RatesFormatError(code.line, "the reply says code " + Quoted(code.text) +
                                              (message != nullptr && message->Is(Kind::String)
                                                   ? ": " + Quoted(message->text)
                                                   : std::string()));
    }
}

}  // namespace

std::vector<DailyRates> ReadMonetaryAuthorityOfMacaoJson(std::string_view text) {
    const JsonNode root = ReadJson(text, kReadMembers);
    RequireSuccess(root);
    const JsonNode& data = RequireMember(root, "data", Kind::Array, "the reply");
    RatesByDay days;
    for (std::size_t index = 0; index < data.elements.size(); ++index) {
        const JsonNode& entry = data.elements[index];
        std::string where = "entry " + std::to_string(index + 1);
        RequireObject(entry, where);
        const std::string& code = RequireMember(entry, "currency", Kind::String, where).text;
        if (!IsCurrencyCode(code)) {
            throw RatesFormatError(entry.line, where + ": bad currency code " + Quoted(code));
        }
        if (code == kNotACurrency) {
            continue;
        }
        where += " (" + code + ")";
        if (code == kMonetaryAuthorityOfMacaoQuoteCurrency) {
            throw RatesFormatError(entry.line, where + ": a rate of MOP in itself");
        }
        const std::string& dateText = RequireMember(entry, "date", Kind::String, where).text;
        const std::string& unitText = RequireMember(entry, "unit", Kind::Number, where).text;
        const std::string& rateText = RequireMember(entry, "usdMean", Kind::String, where).text;
        const std::optional<std::string> date = IsoDateOf(dateText);
        if (!date) {
            throw RatesFormatError(entry.line, where + ": bad date " + Quoted(dateText));
        }
        const std::optional<long long> unit = ParseUnit(unitText);
        if (!unit) {
            throw RatesFormatError(entry.line, where + ": bad unit " + Quoted(unitText));
        }
        const std::optional<double> perUnits = ParseRate(rateText);
        if (!perUnits) {
            throw RatesFormatError(entry.line, where + ": bad rate " + Quoted(rateText));
        }
        if (const JsonNode* value = entry.Find("usdMeanValue")) {
            if (!value->Is(Kind::Number) || ParseRate(value->text) != perUnits) {
                throw RatesFormatError(value->line, where + ": usdMeanValue " +
                                                        Quoted(value->text) + " is not usdMean " +
                                                        Quoted(rateText));
            }
        }
        const std::optional<double> perUnit = RatePerUnit(*perUnits, static_cast<double>(*unit));
        if (!perUnit) {
            throw RatesFormatError(entry.line, where + ": the rate " + Quoted(rateText) + " per " +
                                                   unitText + " is no usable number");
        }
        if (!days.Add(*date, code, *perUnit)) {
            throw RatesFormatError(entry.line, code + " given twice on " + *date);
        }
    }
    return days.TakeDays();
}

}  // namespace rates
