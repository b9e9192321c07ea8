#include "tools/rates/sources/norges_bank_reader.h"

#include <cmath>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/sources/unit_fields.h"

namespace rates {

namespace {

std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    while (true) {
        const size_t end = line.find(separator);
        fields.push_back(TrimBlanks(line.substr(0, end)));
        if (end == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(end + 1);
    }
}

// A rate: with a decimal point, or in the semicolon form also with a
// decimal comma (never both, which would be a group separator).
std::optional<double> ParseValue(std::string_view text, bool commaMayBeDecimal) {
    if (!commaMayBeDecimal || text.find(',') == std::string_view::npos) {
        return ParseRate(text);
    }
    if (text.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string withPoint(text);
    for (char& c : withPoint) {
        if (c == ',') {
            c = '.';
        }
    }
    return ParseRate(withPoint);
}

}  // namespace

void NorgesBankCsvReader::Take(std::string_view piece) {
    lines_.Take(piece, [this](std::string_view line) { TakeLine(line); });
}

void NorgesBankCsvReader::TakeLine(std::string_view line) {
    if (TrimBlanks(line).empty()) {
        return;
    }
    if (!columns_) {
        TakeHeader(line);
        return;
    }
    const std::vector<std::string_view> fields = SplitFields(line, separator_);
    if (fields.size() != columns_->count) {
        throw RatesFormatError(lines_.Number(), std::to_string(fields.size()) +
                                                    " fields where the header has " +
                                                    std::to_string(columns_->count));
    }
    if (columns_->frequency && fields[*columns_->frequency] != "B") {
        return;
    }
    if (columns_->calculated && fields[*columns_->calculated] == "true") {
        return;
    }
    const std::string_view base = fields[columns_->base];
    const std::string_view quote = fields[columns_->quote];
    const std::string_view date = fields[columns_->date];
    const std::string_view multiplier = fields[columns_->unitMultiplier];
    const std::string_view value = fields[columns_->value];
    if (!IsCurrencyCode(base)) {
        throw RatesFormatError(lines_.Number(), "bad currency code " + Quoted(base));
    }
    if (quote != kNorgesBankQuoteCurrency) {
        throw RatesFormatError(lines_.Number(), "rates in " + Quoted(quote) + ", not in NOK");
    }
    if (!IsIsoDate(date)) {
        throw RatesFormatError(lines_.Number(), "bad date " + Quoted(date));
    }
    if (multiplier.size() != 1 || multiplier[0] < '0' ||
        multiplier[0] > '0' + kMaxNorgesBankUnitMultiplier) {
        throw RatesFormatError(lines_.Number(), "unknown UNIT_MULT " + Quoted(multiplier) +
                                                    " for " + std::string(base));
    }
    if (value.empty()) {
        return;
    }
    const std::optional<double> perUnits = ParseValue(value, separator_ == ';');
    if (!perUnits) {
        throw RatesFormatError(lines_.Number(),
                               "bad rate " + Quoted(value) + " for " + std::string(base));
    }
    const std::optional<double> perUnit =
        RatePerUnit(*perUnits, std::pow(10.0, multiplier[0] - '0'));
    if (!perUnit) {
        throw RatesFormatError(lines_.Number(), "bad rate " + Quoted(value) + " for " +
                                                    std::string(base) + ": too small per unit");
    }
    if (!days_.Add(date, base, *perUnit)) {
        throw RatesFormatError(lines_.Number(),
                               std::string(base) + " given twice on " + std::string(date));
    }
}

void NorgesBankCsvReader::TakeHeader(std::string_view line) {
    separator_ =
        line.find(',') == std::string_view::npos && line.find(';') != std::string_view::npos ? ';'
                                                                                             : ',';
    const std::vector<std::string_view> names = SplitFields(line, separator_);
    if (names.size() > kMaxNorgesBankColumns) {
        throw RatesFormatError(lines_.Number(),
                               "more than " + std::to_string(kMaxNorgesBankColumns) + " columns");
    }
    Columns columns;
    columns.count = names.size();
    const auto find = [&names](std::string_view name) -> std::optional<std::size_t> {
        std::optional<std::size_t> at;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                if (at) {
                    return names.size();
                }
                at = i;
            }
        }
        return at;
    };
    const auto need = [&](std::string_view name) {
        const std::optional<std::size_t> at = find(name);
        if (!at) {
            throw RatesFormatError(lines_.Number(), "no " + std::string(name) + " column");
        }
        if (*at == names.size()) {
            throw RatesFormatError(lines_.Number(), std::string(name) + " named twice");
        }
        return *at;
    };
    const auto optional = [&](std::string_view name) -> std::optional<std::size_t> {
        const std::optional<std::size_t> at = find(name);
        if (at && *at == names.size()) {
            throw RatesFormatError(lines_.Number(), std::string(name) + " named twice");
        }
        return at;
    };
    columns.base = need("BASE_CUR");
    columns.quote = need("QUOTE_CUR");
    columns.unitMultiplier = need("UNIT_MULT");
    columns.date = need("TIME_PERIOD");
    columns.value = need("OBS_VALUE");
    columns.frequency = optional("FREQ");
    columns.calculated = optional("CALCULATED");
    columns_ = columns;
}

std::vector<DailyRates> NorgesBankCsvReader::Finish() {
    lines_.Finish();
    if (!columns_) {
        throw RatesFormatError(0, "the file is empty");
    }
    return days_.TakeDays();
}

std::vector<DailyRates> ReadNorgesBankCsv(std::string_view text) {
    NorgesBankCsvReader reader;
    reader.Take(text);
    return reader.Finish();
}

}  // namespace rates
