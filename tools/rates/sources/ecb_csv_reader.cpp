#include "tools/rates/sources/ecb_csv_reader.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "tools/rates/book/decimal_text.h"
#include "tools/rates/sources/usable_rate.h"

namespace rates {

namespace {

// The fields of a line one after the other, without copying them.
class FieldReader {
  public:
    explicit FieldReader(std::string_view line) : rest_(line) {}

    // The next field, blanks trimmed; empty once the line is used up.
    std::string_view Next() {
        const size_t comma = rest_.find(',');
        const std::string_view field = rest_.substr(0, comma);
        rest_.remove_prefix(comma == std::string_view::npos ? rest_.size() : comma + 1);
        return TrimBlanks(field);
    }

  private:
    std::string_view rest_;
};

// The number of fields of a line; the empty field after a trailing comma
// does not count.
size_t CountFields(std::string_view line) {
    const size_t commas = static_cast<size_t>(std::count(line.begin(), line.end(), ','));
    const size_t lastComma = line.rfind(',');
    const bool trailingEmpty =
        lastComma != std::string_view::npos && TrimBlanks(line.substr(lastComma + 1)).empty();
    return commas + 1 - (trailingEmpty ? 1 : 0);
}

}  // namespace

EcbCsvReader::EcbCsvReader(std::size_t sizeHint) : sizeHint_(sizeHint), lines_(kMaxCsvLineBytes) {}

void EcbCsvReader::Take(std::string_view piece) {
    lines_.Take(piece, [this](std::string_view line) { TakeLine(line); });
}

void EcbCsvReader::TakeLine(std::string_view line) {
    if (TrimBlanks(line).empty()) {
        return;
    }
    if (!table_) {
        TakeHeader(line);
        return;
    }
    const std::vector<std::string>& codes = table_->Codes();
    if (const size_t count = CountFields(line); count != codes.size() + 1) {
        throw RatesFormatError(lines_.Number(), std::to_string(count) +
                                                    " fields where the header has " +
                                                    std::to_string(codes.size() + 1));
    }
    FieldReader fields(line);
    const std::string_view date = fields.Next();
    if (!IsIsoDate(date)) {
        throw RatesFormatError(lines_.Number(), "bad date " + Quoted(date));
    }
    if (table_->DayCount() == kMaxCsvDays) {
        throw RatesFormatError(lines_.Number(),
                               "more than " + std::to_string(kMaxCsvDays) + " days");
    }
    const std::span<double> row = table_->AddDay(std::string(date));
    lineOfDay_.push_back(lines_.Number());
    for (size_t code = 0; code < codes.size(); ++code) {
        const std::string_view field = fields.Next();
        if (field == "N/A" || field.empty()) {
            continue;
        }
        const std::optional<double> rate = ParseRate(field);
        if (!rate || !IsUsableRate(*rate)) {
            throw RatesFormatError(lines_.Number(),
                                   "bad rate " + Quoted(field) + " for " + codes[code]);
        }
        row[code] = *rate;
    }
}

void EcbCsvReader::TakeHeader(std::string_view line) {
    const size_t fieldCount = CountFields(line);
    FieldReader fields(line);
    if (fields.Next() != "Date") {
        throw RatesFormatError(lines_.Number(), "the header must start with Date");
    }
    if (fieldCount - 1 > kMaxCsvCurrencies) {
        throw RatesFormatError(lines_.Number(),
                               "more than " + std::to_string(kMaxCsvCurrencies) + " currencies");
    }
    std::vector<std::string> codes;
    std::set<std::string_view> seen;
    for (size_t i = 1; i < fieldCount; ++i) {
        const std::string_view code = fields.Next();
        if (!IsCurrencyCode(code)) {
            throw RatesFormatError(lines_.Number(), "bad currency code " + Quoted(code));
        }
        if (!seen.insert(code).second) {
            throw RatesFormatError(lines_.Number(), std::string(code) + " named twice");
        }
        codes.emplace_back(code);
    }
    table_.emplace(std::move(codes));
    // A day's line holds at least its date and a comma per currency; room
    // for that many days costs address space, not memory, until it is used.
    const size_t shortestLine = 11 + table_->Codes().size();
    const size_t left = sizeHint_ > lines_.Taken() ? sizeHint_ - lines_.Taken() : 0;
    table_->Reserve(std::min(left / shortestLine + 1, kMaxCsvDays));
}

RatesTable EcbCsvReader::Finish() {
    lines_.Finish();
    if (!table_) {
        throw RatesFormatError(0, "the file is empty");
    }
    // Dates given twice are found at the end, in date order, so that a line
    // costs no look-up; the later line is the one named.
    std::vector<size_t> order(table_->DayCount());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        return table_->Date(a) != table_->Date(b) ? table_->Date(a) < table_->Date(b) : a < b;
    });
    std::optional<size_t> twice;
    for (size_t i = 1; i < order.size(); ++i) {
        if (table_->Date(order[i]) == table_->Date(order[i - 1]) &&
            (!twice || lineOfDay_[order[i]] < lineOfDay_[*twice])) {
            twice = order[i];
        }
    }
    if (twice) {
        throw RatesFormatError(lineOfDay_[*twice], "date " + table_->Date(*twice) + " given twice");
    }
    RatesTable table = std::move(*table_);
    table_.reset();
    return table;
}

RatesTable ReadEcbCsv(std::string_view text) {
    EcbCsvReader reader(text.size());
    reader.Take(text);
    return reader.Finish();
}

}  // namespace rates
