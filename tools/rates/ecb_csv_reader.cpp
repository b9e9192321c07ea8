#include "tools/rates/ecb_csv_reader.h"

#include <set>
#include <string>

#include "tools/rates/decimal_text.h"

namespace rates {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The fields of one line; the empty field after a trailing comma is dropped.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = line.find(',', start);
        fields.push_back(TrimBlanks(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    if (fields.size() > 1 && fields.back().empty()) {
        fields.pop_back();
    }
    return fields;
}

class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            text_.remove_prefix(3);
        }
    }

    // The next line that is not blank, without its line ending.
    std::optional<std::string_view> Next() {
        while (!text_.empty()) {
            const size_t end = text_.find('\n');
            std::string_view line = text_.substr(0, end);
            text_.remove_prefix(end == std::string_view::npos ? text_.size() : end + 1);
            ++line_;
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            if (!TrimBlanks(line).empty()) {
                return line;
            }
        }
        return std::nullopt;
    }

    size_t Line() const { return line_; }

  private:
    std::string_view text_;
    size_t line_ = 0;
};

std::vector<std::string> ReadHeader(LineReader& lines) {
    const std::optional<std::string_view> header = lines.Next();
    if (!header) {
        throw RatesFormatError(0, "the file is empty");
    }
    const std::vector<std::string_view> fields = SplitFields(*header);
    if (fields.front() != "Date") {
        throw RatesFormatError(lines.Line(), "the header must start with Date");
    }
    std::vector<std::string> codes;
    std::set<std::string_view> seen;
    for (size_t i = 1; i < fields.size(); ++i) {
        if (!IsCurrencyCode(fields[i])) {
            throw RatesFormatError(lines.Line(), "bad currency code " + Quoted(fields[i]));
        }
        if (!seen.insert(fields[i]).second) {
            throw RatesFormatError(lines.Line(), std::string(fields[i]) + " named twice");
        }
        codes.emplace_back(fields[i]);
    }
    return codes;
}

}  // namespace

std::vector<DailyRates> ReadEcbCsv(std::string_view text) {
    LineReader lines(text);
    const std::vector<std::string> codes = ReadHeader(lines);
    std::vector<DailyRates> days;
    std::set<std::string, std::less<>> dates;
    while (const std::optional<std::string_view> line = lines.Next()) {
        const std::vector<std::string_view> fields = SplitFields(*line);
        if (fields.size() != codes.size() + 1) {
            throw RatesFormatError(lines.Line(), std::to_string(fields.size()) +
                                                     " fields where the header has " +
                                                     std::to_string(codes.size() + 1));
        }
        if (!IsIsoDate(fields[0])) {
            throw RatesFormatError(lines.Line(), "bad date " + Quoted(fields[0]));
        }
        if (!dates.emplace(fields[0]).second) {
            throw RatesFormatError(lines.Line(), "date " + std::string(fields[0]) + " given twice");
        }
        DailyRates day{std::string(fields[0]), {}};
        for (size_t i = 0; i < codes.size(); ++i) {
            const std::string_view field = fields[i + 1];
            if (field == "N/A" || field.empty()) {
                continue;
            }
            const std::optional<double> rate = ParseRate(field);
            if (!rate) {
                throw RatesFormatError(lines.Line(),
                                       "bad rate " + Quoted(field) + " for " + codes[i]);
            }
            day.perEuro.emplace(codes[i], *rate);
        }
        days.push_back(std::move(day));
    }
    return days;
}

}  // namespace rates
