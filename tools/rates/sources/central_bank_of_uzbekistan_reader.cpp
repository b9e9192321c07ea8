#include "tools/rates/sources/central_bank_of_uzbekistan_reader.h"

#include <optional>
#include <string>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/sources/json_scanner.h"
#include "tools/rates/sources/rates_by_day.h"
#include "tools/rates/sources/unit_fields.h"

namespace rates {

namespace {

using Kind = JsonNode::Kind;

// The members read; the names in three scripts and the rest are passed over.
constexpr std::string_view kReadMembers[] = {"Ccy", "Nominal", "Rate", "Date"};

}  // namespace

std::vector<DailyRates> ReadCentralBankOfUzbekistanJson(std::string_view text) {
    const JsonNode root = ReadJson(text, kReadMembers);
    if (!root.Is(Kind::Array)) {
        throw RatesFormatError(root.line, "the reply is " + std::string(JsonKindName(root.kind)) +
                                              ", not an array of rates");
    }
    if (root.elements.empty()) {
        throw RatesFormatError(root.line, "the reply holds no rates");
    }
    RatesByDay days;
    for (std::size_t index = 0; index < root.elements.size(); ++index) {
        const JsonNode& entry = root.elements[index];
        std::string where = "entry " + std::to_string(index + 1);
        RequireObject(entry, where);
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
        const std::optional<long long> nominal =
            ParseUnitCount(nominalText, kMaxCentralBankOfUzbekistanNominal);
        if (!nominal) {
            throw RatesFormatError(entry.line, where + ": bad Nominal " + Quoted(nominalText));
        }
        const std::optional<double> perNominal = ParseRate(rateText);
        if (!perNominal) {
            throw RatesFormatError(entry.line, where + ": bad rate " + Quoted(rateText));
        }
        const std::optional<double> perUnit =
            RatePerUnit(*perNominal, static_cast<double>(*nominal));
        if (!perUnit) {
            throw RatesFormatError(entry.line, where + ": the rate " + Quoted(rateText) + " per " +
                                                   nominalText + " is no usable number");
        }
        const std::optional<std::string> date = IsoDateOfDotted(dateText);
        if (!date) {
            throw RatesFormatError(entry.line, where + ": bad date " + Quoted(dateText));
        }
        if (!days.Add(*date, code, *perUnit)) {
            throw RatesFormatError(entry.line, code + " given twice on " + *date);
        }
    }
    return days.TakeDays();
}

}  // namespace rates
