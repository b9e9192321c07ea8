// Reading the ECB's rates files, its daily XML and its history CSV, as they
// are or packed with gzip, from the disk or from a download held in memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/rates/book/rate_history.h"

namespace rates {

// Rates files are small (the full ECB history is under 2 MB, a third of that
// packed); anything far larger, packed or unpacked, is refused.
inline constexpr std::size_t kMaxRatesFileBytes = 64 * 1024 * 1024;

// A rates file that cannot be opened, read or understood; what() names the file.
class RatesFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads one file into the history: the ECB's XML form when its first
// character other than white space (after a byte-order mark) is '<', else its
// CSV form, either of them as it is or packed with gzip. Throws RatesFileError.
void LoadRatesFile(const std::filesystem::path& path, RateHistory& history);

// The same for a file's bytes held in memory (a download); `name` is for
// messages. Throws RatesFileError.
void LoadRatesBytes(std::string_view bytes, const std::string& name, RateHistory& history);

// A file name for messages, in UTF-8.
std::string DisplayName(const std::filesystem::path& path);

}  // namespace rates
