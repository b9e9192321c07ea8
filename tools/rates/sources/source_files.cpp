#include "tools/rates/sources/source_files.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "tools/rates/sources/usable_rate.h"

namespace rates {

namespace {

class WholeTextReaderOf : public RatesTextReader {
  public:
    WholeTextReaderOf(RateHistory& quoted, const WholeTextRead& read)
        : quoted_(quoted), read_(read) {}

    void Take(std::string_view piece) override { text_.append(piece); }
    void Finish() override { quoted_.Add(read_(text_)); }

  private:
    RateHistory& quoted_;
    WholeTextRead read_;
    std::string text_;
};

}  // namespace

RatesTextReaderMaker WholeTextReader(RateHistory& quoted, WholeTextRead read) {
    return [&quoted, read = std::move(read)](std::size_t) {
        return std::make_unique<WholeTextReaderOf>(quoted, read);
    };
}

RateHistory PerEuroOf(const RatesSourceFacts& facts, const RateHistory& quoted) {
    if (facts.quoteCurrency.empty() || quoted.Empty()) {
        return quoted;
    }
    const RatesTable quotedDays = quoted.AsTable();
    const std::vector<std::string>& quotedCodes = quotedDays.Codes();
    const auto euro = std::find(quotedCodes.begin(), quotedCodes.end(), "EUR");
    if (euro == quotedCodes.end()) {
        return {};
    }
    const std::size_t euroColumn = static_cast<std::size_t>(euro - quotedCodes.begin());
    // The quote currency first, then the quoted codes but the euro and the
    // quote currency, each with the column it is read from.
    std::vector<std::string> codes{std::string(facts.quoteCurrency)};
    std::vector<std::size_t> quotedColumns;
    for (std::size_t column = 0; column < quotedCodes.size(); ++column) {
        if (column != euroColumn && quotedCodes[column] != facts.quoteCurrency) {
            codes.push_back(quotedCodes[column]);
            quotedColumns.push_back(column);
        }
    }
    RatesTable perEuro(std::move(codes));
    for (std::size_t day = 0; day < quotedDays.DayCount(); ++day) {
        const double euroRate = quotedDays.Rate(day, euroColumn);
        if (euroRate == kNoRate) {
            continue;
        }
        const std::span<double> row = perEuro.AddDay(quotedDays.Date(day));
        row[0] = euroRate;
        for (std::size_t code = 0; code < quotedColumns.size(); ++code) {
            const double perUnit = quotedDays.Rate(day, quotedColumns[code]);
            if (perUnit == kNoRate) {
                continue;
            }
            // Rates of the extreme sizes a file may hold must neither
            // overflow nor underflow to what would read as no rate.
            if (const double rate = euroRate / perUnit; IsUsableRate(rate)) {
                row[code + 1] = rate;
            }
        }
    }
    RateHistory history;
    if (perEuro.DayCount() != 0) {
        history.Add(std::move(perEuro));
    }
    return history;
}

}  // namespace rates
