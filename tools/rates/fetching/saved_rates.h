// The data directory's part in the rates: each file fetched is kept there
// under its date (eurofxref-YYYY-MM-DD.xml, or .csv, with .gz when packed),
// so that a restart serves it at once and dated requests keep every day
// taken; beside them the source's validators of the newest one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/fetching/rates_fetcher.h"

namespace rates {

inline constexpr std::string_view kValidatorsFile = "source-validators.txt";
// More saved files than this are not read: ten years of working days.
inline constexpr std::size_t kMaxSavedFiles = 2600;

// What the source said of the file saved last, to ask it for something newer.
struct SavedValidators {
    std::string source;
    // The newest date of that file.
    std::string date;
    FetchValidators validators;
};

// The saved rates files of `directory`, oldest date first; none when it is
// not there.
std::vector<std::filesystem::path> SavedRatesFiles(const std::filesystem::path& directory);

// Whether `name` is that of a saved rates file, which SavedRatesFiles gives.
bool IsSavedRatesName(std::string_view name);

// The name a file of `bytes` gets for `date`.
std::string SavedRatesName(std::string_view bytes, const std::string& date);

// Saves `bytes` as the file of `date`, whole or not at all (the directory is
// made when missing), and gives its path. Throws std::runtime_error.
std::filesystem::path SaveRatesFile(const std::filesystem::path& directory, std::string_view bytes,
                                    const std::string& date);

// Throws std::runtime_error.
void SaveValidators(const std::filesystem::path& directory, const SavedValidators& saved);
// Nothing when there are none, or the file is not of our making.
std::optional<SavedValidators> LoadValidators(const std::filesystem::path& directory);

}  // namespace rates
