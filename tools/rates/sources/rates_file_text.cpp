#include "tools/rates/sources/rates_file_text.h"

#include <algorithm>
#include <fstream>

#include "tools/rates/book/daily_rates.h"
#include "tools/rates/sources/gunzip.h"

namespace rates {

namespace {

constexpr std::size_t kReadPieceBytes = 64 * 1024;

// A gzip member ends with its unpacked size modulo 2^32, which is most
// likely the text's size.
std::size_t GzipSizeField(std::string_view tail) {
    if (tail.size() < 4) {
        return 0;
    }
    const auto byte = [&tail](std::size_t i) {
        return std::size_t{static_cast<unsigned char>(tail[tail.size() - 4 + i])};
    };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::size_t UnpackedSizeHint(std::ifstream& file, std::streamoff size) {
    if (size < 4) {
        return 0;
    }
    char tail[4] = {};
    file.seekg(size - 4, std::ios::beg);
    file.read(tail, sizeof tail);
    file.clear();
    file.seekg(0, std::ios::beg);
    return GzipSizeField(std::string_view(tail, sizeof tail));
}

// Reads a file's bytes, piece by piece as `next` gives them (an empty piece
// at the end). `head` is the file's first two bytes (gzip's mark), `size`
// its whole size and `unpackedHint` a packed file's likely unpacked size.
template <typename NextPiece>
void ReadPieces(const std::string& name, std::string_view head, std::size_t size,
                std::size_t unpackedHint, NextPiece next, const RatesTextReaderMaker& makeReader) {
    const std::string tooLarge =
        name + ": larger than " + std::to_string(kMaxRatesFileBytes / (1024 * 1024)) + " MB";
    if (size > kMaxRatesFileBytes) {
        throw RatesFileError(tooLarge);
    }
    try {
        const bool packed = IsGzip(head);
        const std::size_t sizeHint = packed ? std::min(unpackedHint, kMaxRatesFileBytes) : size;
        const std::unique_ptr<RatesTextReader> text = makeReader(sizeHint);
        GzipInflater inflater(kMaxRatesFileBytes,
                              [&text](std::string_view unpacked) { text->Take(unpacked); });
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
                text->Take(bytes);
            }
        }
        if (packed) {
            inflater.Finish();
        }
        text->Finish();
    } catch (const RatesFormatError& error) {
        throw RatesFileError(name + ": " + error.what());
    }
}

}  // namespace

void ReadRatesFileText(const std::filesystem::path& path, const RatesTextReaderMaker& makeReader) {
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
    ReadPieces(
        name, head, static_cast<std::size_t>(size), unpackedHint,
        [&]() -> std::string_view {
            file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            if (file.bad()) {
                throw RatesFileError(name + ": cannot be read");
            }
            return {piece.data(), static_cast<std::size_t>(file.gcount())};
        },
        makeReader);
}

void ReadRatesBytesText(std::string_view bytes, const std::string& name,
                        const RatesTextReaderMaker& makeReader) {
    bool given = false;
    ReadPieces(
        name, bytes.substr(0, 2), bytes.size(), GzipSizeField(bytes),
        [&]() -> std::string_view {
            if (given) {
                return {};
            }
            given = true;
            return bytes;
        },
        makeReader);
}

}  // namespace rates
