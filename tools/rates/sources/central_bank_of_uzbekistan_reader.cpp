#include "tools/rates/sources/central_bank_of_uzbekistan_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/sources/json_scanner.h"

namespace rates {

namespace {

using Kind = JsonNode::Kind;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits without a leading zero, from 1 to the bound.
std::optional<long long> ParseNominal(std::string_view text) {
    if (text.empty() || text.size() > 10 || text[0] == '0' ||
        !std::all_of(text.begin(), text.end(), IsDigit)) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : text) {
        value = value * 10 + (c - '0');
    }
    if (value > kMaxCentralBankOfUzbekistanNominal) {
        return std::nullopt;
    }
    return value;
}

// DD.MM.YYYY as YYYY-MM-DD, when it is a real calendar date.
std::optional<std::string> IsoDateOf(std::string_view text) {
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

}  // namespace

std::vector<DailyRates> ReadCentralBankOfUzbekistanJson(std::string_view text) {
    const JsonNode root = ReadJson(text);
    if (!root.Is(Kind::Array)) {
        throw RatesFormatError(root.line, "the reply is " + std::string(JsonKindName(root.kind)) +
                                              ", not an array of rates");
    }
    if (root.elements.empty()) {
        throw RatesFormatError(root.line, "the reply holds no rates");
    }
    std::map<std::string, PerEuroRates, std::less<>> days;
    for (std::size_t index = 0; index < root.elements.size(); ++index) {
        const JsonNode& entry = root.elements[index];
        std::string where = "entry " + std::to_string(index + 1);
        if (!entry.Is(Kind::Object)) {
            throw RatesFormatError(
                entry.line,
                where + " is " + std::string(JsonKindName(entry.kind)) + ", not an object");
        }
        const std::string& code = RequireMember(entry, "Ccy", Kind::String, where).text;
        if (!IsCurrencyCode(code)) {
            throw RatesFormatError(entry.line, where + ": bad currency code " + Quoted(code));
        }
        where += " (" + code + ")";
        if (code == kCentralBankOfUzbekistanQuoteCurrency) {
            throw RatesFormatError(entry.line, where + ": a rate of UZS in itself");
        }
        const std::string& nominalText = RequireMember(entry, "Nominal", Kind::String, where).text;
        const std::string& rateText = RequireMember(entry, "Rate", Kind::String, where).text;
        const std::string& dateText = RequireMember(entry, "Date", Kind::String, where).text;
        const std::optional<long long> nominal = ParseNominal(nominalText);
        if (!nominal) {
            throw RatesFormatError(entry.line, where + ": bad Nominal " + Quoted(nominalText));
        }
        const std::optional<double> perNominal = ParseRate(rateText);
        if (!perNominal) {
            throw RatesFormatError(entry.line, where + ": bad rate " + Quoted(rateText));
        }
        const double perUnit = *perNominal / static_cast<double>(*nominal);
        if (!std::isnormal(perUnit)) {
            throw RatesFormatError(entry.line, where + ": the rate " + Quoted(rateText) + " per " +
                                                   nominalText + " is no usable number");
        }
        const std::optional<std::string> date = IsoDateOf(dateText);
        if (!date) {
            throw RatesFormatError(entry.line, where + ": bad date " + Quoted(dateText));
        }
        if (!days[*date].emplace(code, perUnit).second) {
            throw RatesFormatError(entry.line, code + " given twice on " + *date);
        }
    }
    std::vector<DailyRates> result;
    result.reserve(days.size());
    for (auto& [date, rates] : days) {
        result.push_back(DailyRates{date, std::move(rates)});
    }
    return result;
}

}  // namespace rates
