#include "tools/rates/sources/rates_file.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <string_view>

#include "tools/rates/sources/ecb_csv_reader.h"
#include "tools/rates/sources/ecb_xml_reader.h"
#include "tools/rates/sources/gunzip.h"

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

    void Take(std::string_view piece) {
        if (csv_) {
            csv_->Take(piece);
            return;
        }
        text_.append(piece);
        if (xml_) {
            return;
        }
        size_t first = text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        first = text_.find_first_not_of(" \t\r\n", first);
        if (first == std::string::npos) {
            return;
        }
        if (text_[first] == '<') {
            xml_ = true;
            return;
        }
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
    if (size < 4) {
        return 0;
    }
    unsigned char tail[4] = {};
    file.seekg(size - 4, std::ios::beg);
    file.read(reinterpret_cast<char*>(tail), sizeof tail);
    file.clear();
    file.seekg(0, std::ios::beg);
    return tail[0] | tail[1] << 8 | tail[2] << 16 | std::size_t{tail[3]} << 24;
}

}  // namespace

std::string DisplayName(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

namespace {

// Reads a file's bytes, piece by piece as `next` gives them (an empty piece
// at the end), into `history`. `head` is the file's first two bytes (gzip's
// mark), `size` its whole size and `unpackedHint` a packed file's likely
// unpacked size, for the reader's first allocation.
template <typename NextPiece>
void ReadRatesPieces(const std::string& name, std::string_view head, std::size_t size,
                     std::size_t unpackedHint, NextPiece next, RateHistory& history) {
    const std::string tooLarge =
        name + ": larger than " + std::to_string(kMaxRatesFileBytes / (1024 * 1024)) + " MB";
    if (size > kMaxRatesFileBytes) {
        throw RatesFileError(tooLarge);
    }
    try {
        const bool packed = IsGzip(head);
        const std::size_t sizeHint = packed ? std::min(unpackedHint, kMaxRatesFileBytes) : size;
        RatesTextReader text(sizeHint);
        GzipInflater inflater(kMaxRatesFileBytes,
                              [&text](std::string_view unpacked) { text.Take(unpacked); });
        std::size_t total = 0;
        while (true) {
            const std::string_view bytes = next();
            if (bytes.empty()) {
                break;
            }
            total += bytes.size();
            if (total > kMaxRatesFileBytes) {
                throw RatesFileError(tooLarge);
            }
            if (packed) {
                inflater.Take(bytes);
            } else {
                text.Take(bytes);
            }
        }
        if (packed) {
            inflater.Finish();
        }
        text.AddTo(history);
    } catch (const RatesFormatError& error) {
        throw RatesFileError(name + ": " + error.what());
    }
}

std::size_t GzipSizeField(std::string_view tail) {
    if (tail.size() < 4) {
        return 0;
    }
    const auto byte = [&tail](std::size_t i) {
        return std::size_t{static_cast<unsigned char>(tail[tail.size() - 4 + i])};
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

}  // namespace

void LoadRatesFile(const std::filesystem::path& path, RateHistory& history) {
    const std::string name = DisplayName(path);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw RatesFileError(name + ": cannot be opened");
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = std::max<std::streamoff>(file.tellg(), 0);
    file.clear();
    file.seekg(0, std::ios::beg);
    char magic[2] = {};
    file.read(magic, sizeof magic);
    const std::string head(magic, static_cast<std::size_t>(file.gcount()));
    file.clear();
    const std::size_t unpackedHint = UnpackedSizeHint(file, size);
    file.clear();
    file.seekg(0, std::ios::beg);
    std::string piece(kReadPieceBytes, '\0');
    ReadRatesPieces(
        name, head, static_cast<std::size_t>(size), unpackedHint,
        [&]() -> std::string_view {
            file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            if (file.bad()) {
                throw RatesFileError(name + ": cannot be read");
            }
            return {piece.data(), static_cast<std::size_t>(file.gcount())};
        },
        history);
}

void LoadRatesBytes(std::string_view bytes, const std::string& name, RateHistory& history) {
    bool given = false;
    ReadRatesPieces(
        name, bytes.substr(0, 2), bytes.size(), GzipSizeField(bytes),
        [&]() -> std::string_view {
            if (given) {
                return {};
            }
            given = true;
            return bytes;
        },
        history);
}

}  // namespace rates
