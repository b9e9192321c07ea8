// Reads the ECB's CSV form of the euro reference rates, the history file
// (eurofxref-hist.csv): a header "Date,USD,JPY,...", then one line per date,
// newest first, with N/A where a currency has no rate. Every line may end
// with a comma, fields may carry blanks around them, and lines may end in
// CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/rates_table.h"
#include "tools/rates/sources/text_lines.h"

namespace rates {

// Beyond these a file is no ECB history (which has some 7,000 days of 41
// currencies), and would only cost memory.
inline constexpr std::size_t kMaxCsvDays = 100'000;
inline constexpr std::size_t kMaxCsvCurrencies = 200;
inline constexpr std::size_t kMaxCsvLineBytes = 64 * 1024;

// Takes the text in pieces of any size, as a file is read or unpacked, and
// holds no more of it than a line.
class EcbCsvReader {
  public:
    // `sizeHint`, the whole text's size when known, makes room for the days
    // it can hold at most, so that the table is never moved as it grows.
    explicit EcbCsvReader(std::size_t sizeHint = 0);

    // Throws RatesFormatError, naming the line, for a header that does not
    // start with Date or names a code twice, a line with another number of
    // fields than the header, a bad date or rate, and a line too long.
    void Take(std::string_view piece);
    // Every dated line, in file order, a column per currency of the header.
    // Throws RatesFormatError for an empty text and a date given twice.
    RatesTable Finish();

  private:
    void TakeLine(std::string_view line);
    void TakeHeader(std::string_view line);

    std::size_t sizeHint_;
    TextLines lines_;
    std::optional<RatesTable> table_;
    std::vector<std::size_t> lineOfDay_;
};

// The whole text at once.
RatesTable ReadEcbCsv(std::string_view text);

}  // namespace rates
