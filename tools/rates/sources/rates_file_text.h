// The text of a rates file of any source, from the disk or from a download
// held in memory, as it is or packed with gzip: read and unpacked a piece at
// a time, within kMaxRatesFileBytes packed and unpacked, and handed to the
// reader of that source's form.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tools/rates/sources/rates_file.h"

namespace rates {

// Takes a file's text in pieces of any size, then hears that it has all come.
// Both throw RatesFormatError for a text it cannot read.
class RatesTextReader {
  public:
    virtual ~RatesTextReader() = default;
    virtual void Take(std::string_view piece) = 0;
    virtual void Finish() = 0;
};

// Makes the reader of one file; `sizeHint` is the text's likely size (0 when
// unknown), for the reader's first allocation.
using RatesTextReaderMaker = std::function<std::unique_ptr<RatesTextReader>(std::size_t sizeHint)>;

// Throws RatesFileError naming the file, also for the reader's RatesFormatError.
void ReadRatesFileText(const std::filesystem::path& path, const RatesTextReaderMaker& makeReader);
void ReadRatesBytesText(std::string_view bytes, const std::string& name,
                        const RatesTextReaderMaker& makeReader);

}  // namespace rates
