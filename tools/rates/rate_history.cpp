/*
 * Merges rates files into one table: each date is a Day row in the flat rates_ array, found by
 * binary search over days_ kept sorted by date, and each currency code is a column numbered in
 * first-seen order by Column. LoadRatesFile streams a file, through GzipInflater when it is
 * packed, into RatesTextReader, which chooses XML or CSV and hands the result to one of the two
 * Add overloads. Rows are widened only when they are written again after new columns appear, and
 * RatesOn turns one row back into a code-to-rate map.
 */
#include "tools/rates/rate_history.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

#include "tools/rates/ecb_csv_reader.h"
#include "tools/rates/ecb_xml_reader.h"
#include "tools/rates/gunzip.h"

namespace rates {

namespace {

constexpr std::size_t kReadPieceBytes = 64 * 1024;

// Takes a file's text as it is read or unpacked. The first character other
// than white space (after a byte-order mark) tells the form: '<' for XML,
// which is small and read whole, anything else for CSV, which is read a line
// at a time.
class RatesTextReader {
  public:
    explicit RatesTextReader(std::size_t sizeHint) : sizeHint_(sizeHint) {}

    // Until the form is known, pieces pile up in text_; XML keeps appending there, while CSV
    // pieces go straight to the reader.
    void Take(std::string_view piece) {
        if (csv_) {
            csv_->Take(piece);
            return;
        }
        text_.append(piece);
        if (xml_) {
            return;
        }
        // A piece of only a byte-order mark or white space leaves the form undecided, and the next
        // piece is checked again from the start of text_.
        size_t first = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        first = text_.find_first_not_of(" \t\r\n", first);
        if (first == std::string::npos) {
            return;
        }
        if (text_[first] == '<') {
            xml_ = true;
            return;
        }
        // Everything held so far is handed over at once, and text_ is emptied with its memory
        // released, since later pieces bypass it.
        csv_.emplace(sizeHint_);
        csv_->Take(text_);
        text_.clear();
        text_.shrink_to_fit();
    }

    // Throws RatesFormatError.
    void AddTo(RateHistory& history) {
        if (xml_) {
            const std::vector<DailyRates> days = ReadEcbXml(text_);
            if (days.empty()) {
                throw RatesFormatError(0, "no dated rates in the file");
            }
            history.Add(days);
            return;
        }
        // An empty or all-white-space file never chose a form; it goes to a CSV reader with no
        // size hint.
        if (!csv_) {
            csv_.emplace(0);
            csv_->Take(text_);
        }
        RatesTable table = csv_->Finish();
        if (table.DayCount() == 0) {
            throw RatesFormatError(0, "no dated rates in the file");
        }
        history.Add(std::move(table));
    }

  private:
    std::size_t sizeHint_;
    std::string text_;
    bool xml_ = false;
    std::optional<EcbCsvReader> csv_;
};

// A gzip member ends with its unpacked size modulo 2^32, which is most
// likely the text's size.
std::size_t UnpackedSizeHint(std::ifstream& file, std::streamoff size) {
    // Too short to hold a gzip trailer; 0 means no hint.
    if (size < 4) {
        return 0;
    }
    unsigned char tail[4] = {};
    file.seekg(size - 4, std::ios::beg);
    file.read(reinterpret_cast<char*>(tail), sizeof tail);
    // The read may have hit end of file; clear lets the seek back to the start work.
    file.clear();
    file.seekg(0, std::ios::beg);
    // Little-endian: bytes 10 27 00 00 give 0x2710, 10000. tail[3] is widened to size_t first so
    // its shift cannot overflow int.
    return tail[0] | tail[1] << 8 | tail[2] << 16 | std::size_t{tail[3]} << 24;
}

}  // namespace

// A new code gets the next number and is recorded in columnCodes_ under it; existing rows are not
// widened here, only when RowFor next meets them.
std::size_t RateHistory::Column(const std::string& code) {
    const auto [place, added] = columns_.try_emplace(code, columnCodes_.size());
    if (added) {
        columnCodes_.push_back(code);
    }
    return place->second;
}

// Correct only while days_ is sorted by date; days appended during an Add stay unsorted until its
// end, which is why RowFor also looks in `added`.
const RateHistory::Day* RateHistory::Find(std::string_view date) const {
    const auto found =
        std::lower_bound(days_.begin(), days_.end(), date,
                         [](const Day& day, std::string_view wanted) { return day.date < wanted; });
    return found != days_.end() && found->date == date ? &*found : nullptr;
}

// The returned row is as wide as the current column count, and is only good until the next call,
// since resizing rates_ may move it.
double* RateHistory::RowFor(const std::string& date, NewDays& added) {
    const std::size_t width = columnCodes_.size();
    std::size_t index = 0;
    if (const Day* known = Find(date)) {
        index = static_cast<std::size_t>(known - days_.data());
    } else if (const auto found = added.find(date); found != added.end()) {
        index = found->second;
    } else {
        // A new date gets a row appended to rates_, filled with kNoRate, and is recorded in
        // `added` under its index in days_.
        added.emplace(date, days_.size());
        days_.push_back({date, rates_.size(), width});
        rates_.resize(rates_.size() + width, kNoRate);
        return rates_.data() + days_.back().offset;
    }
    Day& day = days_[index];
    // A row made with 30 columns and met again with 32 gets 32 new cells at the end, its 30 values
    // copied over; the old cells stay unused in rates_.
    if (day.width < width) {
        // Too narrow for a column added since: it moves to the end, widened.
        const std::size_t offset = rates_.size();
        rates_.resize(offset + width, kNoRate);
        std::copy_n(rates_.begin() + static_cast<std::ptrdiff_t>(day.offset), day.width,
                    rates_.begin() + static_cast<std::ptrdiff_t>(offset));
        day.offset = offset;
        day.width = width;
    }
    return rates_.data() + day.offset;
}

void RateHistory::SortDays() {
    std::sort(days_.begin(), days_.end(),
              [](const Day& a, const Day& b) { return a.date < b.date; });
}

void RateHistory::Add(const std::vector<DailyRates>& days) {
    NewDays added;
    for (const DailyRates& day : days) {
        // Every code gets its column before the row is fetched, so the row is wide enough for all
        // of them.
        for (const auto& [code, rate] : day.perEuro) {
            Column(code);
        }
        double* row = RowFor(day.date, added);
        for (const auto& [code, rate] : day.perEuro) {
            row[columns_.find(code)->second] = rate;
            codes_.insert(code);
        }
    }
    // Only appended days can break the date order.
    if (!added.empty()) {
        SortDays();
    }
}

void RateHistory::Add(RatesTable table) {
    // Only codes with at least one real rate enter codes_, though every code of the table gets a
    // column.
    std::vector<bool> hasRate(table.Codes().size(), false);
    for (std::size_t day = 0; day < table.DayCount(); ++day) {
        for (std::size_t code = 0; code < table.Codes().size(); ++code) {
            if (table.Rate(day, code) != kNoRate) {
                hasRate[code] = true;
            }
        }
    }
    for (std::size_t code = 0; code < hasRate.size(); ++code) {
        if (hasRate[code]) {
            codes_.insert(table.Codes()[code]);
        }
    }
    if (days_.empty()) {
        // The usual case, the shipped history alone: its rates become the
        // history's as they are.
        for (const std::string& code : table.Codes()) {
            Column(code);
        }
        const std::size_t width = table.Codes().size();
        for (std::size_t day = 0; day < table.DayCount(); ++day) {
            // The offset day * width takes the table's rates as laid out day after day, one cell
            // per code in the order of its codes.
            days_.push_back({table.Date(day), day * width, width});
        }
        rates_ = table.TakeRates();
        SortDays();
        return;
    }
    // Maps each code index of the table to this history's column.
    std::vector<std::size_t> columnOf;
    for (const std::string& code : table.Codes()) {
        columnOf.push_back(Column(code));
    }
    NewDays added;
    for (std::size_t day = 0; day < table.DayCount(); ++day) {
        double* row = RowFor(table.Date(day), added);
        for (std::size_t code = 0; code < columnOf.size(); ++code) {
            // A missing rate in the table leaves the cell as it was, so an earlier file's rate for
            // that date and code stays.
            if (const double rate = table.Rate(day, code); rate != kNoRate) {
                row[columnOf[code]] = rate;
            }
        }
    }
    if (!added.empty()) {
        SortDays();
    }
}

// Days are sorted, so the last is the newest; days_ must not be empty.
const std::string& RateHistory::NewestDate() const {
    return days_.back().date;
}

std::optional<PerEuroRates> RateHistory::RatesOn(std::string_view date) const {
    const Day* day = Find(date);
    if (day == nullptr) {
        return std::nullopt;
    }
    PerEuroRates rates;
    // Only the row's own width is read: columns added after it was last written have no rate for
    // its date, and kNoRate cells are left out.
    for (std::size_t column = 0; column < day->width; ++column) {
        if (const double rate = rates_[day->offset + column]; rate != kNoRate) {
            rates.emplace(columnCodes_[column], rate);
        }
    }
    return rates;
}

// The path's UTF-8 form copied byte for byte, for error messages.
std::string DisplayName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

void LoadRatesFile(const std::filesystem::path& path, RateHistory& history) {
    const std::string name = DisplayName(path);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw RatesFileError(name + ": cannot be opened");
    }
    const std::string tooLarge =
        name + ": larger than " + std::to_string(kMaxRatesFileBytes / (1024 * 1024)) + " MB";
    // The size comes from seeking to the end, so an oversized file is refused before any of it is
    // read.
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.clear();
    file.seekg(0, std::ios::beg);
    // A failed tellg gives -1, which passes this check and becomes a zero size hint below; the
    // byte count in the loop still enforces the limit.
    if (size > static_cast<std::streamoff>(kMaxRatesFileBytes)) {
        throw RatesFileError(tooLarge);
    }
    try {
        // The first two bytes tell a gzip file; a shorter file gives fewer, and gcount keeps the
        // view to what was read.
        char magic[2] = {};
        file.read(magic, sizeof magic);
        const bool packed =
            IsGzip(std::string_view(magic, static_cast<std::size_t>(file.gcount())));
        file.clear();
        file.seekg(0, std::ios::beg);
        // A packed file's hint comes from its trailer, capped at the limit since the trailer can
        // claim up to 4 GiB; otherwise the file's own size is used.
        const std::size_t sizeHint =
            packed ? std::min(UnpackedSizeHint(file, size), kMaxRatesFileBytes)
                   : static_cast<std::size_t>(std::max<std::streamoff>(size, 0));
        RatesTextReader text(sizeHint);
        GzipInflater inflater(kMaxRatesFileBytes,
                              [&text](std::string_view unpacked) { text.Take(unpacked); });
        std::string piece(kReadPieceBytes, '\0');
        std::size_t total = 0;
        while (true) {
            file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            const std::size_t read = static_cast<std::size_t>(file.gcount());
            if (read == 0) {
                break;
            }
            total += read;
            // The limit is checked again on the bytes actually read, not only on the size reported
            // earlier.
            if (total > kMaxRatesFileBytes) {
                throw RatesFileError(tooLarge);
            }
            const std::string_view bytes(piece.data(), read);
            if (packed) {
                inflater.Take(bytes);
            } else {
                text.Take(bytes);
            }
        }
        // A short last read sets only eof and fail; bad means reading itself failed.
        if (file.bad()) {
            throw RatesFileError(name + ": cannot be read");
        }
        if (packed) {
            inflater.Finish();
        }
        text.AddTo(history);
    } catch (const RatesFormatError& error) {
        throw RatesFileError(name + ": " + error.what());
    }
}

}  // namespace rates
