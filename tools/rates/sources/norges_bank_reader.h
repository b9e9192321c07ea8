// Reads Norges Bank's exchange rates as its data API answers them in CSV
// (format=csvdata): a header naming the columns, among them BASE_CUR,
// QUOTE_CUR, UNIT_MULT, TIME_PERIOD and OBS_VALUE, then a line per currency
// and day. OBS_VALUE is kroner per 10^UNIT_MULT units of BASE_CUR (100 TWD,
// 100 PKR, 100 VND; 1 EUR, 1 USD). Columns are found by name, so more of
// them, or another order, read the same. The fields are separated by commas
// or, in the API's other CSV form, by semicolons, where the decimal mark may
// be a comma.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/sources/rates_by_day.h"
#include "tools/rates/sources/text_lines.h"

namespace rates {

// The currency Norges Bank quotes in.
inline constexpr std::string_view kNorgesBankQuoteCurrency = "NOK";

// Beyond these a file is no Norges Bank reply and would only cost memory.
inline constexpr std::size_t kMaxNorgesBankLineBytes = 4 * 1024;
inline constexpr std::size_t kMaxNorgesBankColumns = 64;
// The largest UNIT_MULT taken: a rate per a million units.
inline constexpr int kMaxNorgesBankUnitMultiplier = 6;

// Takes the text in pieces of any size, as a file is read or unpacked, and
// holds no more of it than a line and the rates read.
class NorgesBankCsvReader {
  public:
    // Throws RatesFormatError, naming the line, for a header without the
    // columns needed, a line with another number of fields than the header,
    // a quote currency other than NOK, a bad code, date, rate or UNIT_MULT,
    // a currency given twice for a day, and a line too long. Lines of
    // another frequency than business days, and calculated series (indices,
    // the SDR), are passed over.
    void Take(std::string_view piece);
    // Kroner per 1 unit, by day in date order. A header without lines gives
    // no days. Throws RatesFormatError for an empty text and for a last line
    // without its line end, which is a reply cut off.
    std::vector<DailyRates> Finish();

  private:
    struct Columns {
        std::size_t count = 0;
        std::optional<std::size_t> frequency;
        std::optional<std::size_t> calculated;
        std::size_t base = 0;
        std::size_t quote = 0;
        std::size_t unitMultiplier = 0;
        std::size_t date = 0;
        std::size_t value = 0;
    };

    void TakeLine(std::string_view line);
    void TakeHeader(std::string_view line);

    TextLines lines_{kMaxNorgesBankLineBytes};
    char separator_ = ',';
    std::optional<Columns> columns_;
    RatesByDay days_;
};

// The whole text at once.
std::vector<DailyRates> ReadNorgesBankCsv(std::string_view text);

}  // namespace rates
