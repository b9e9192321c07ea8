// The data directory's part in the rates: each file fetched is kept there
// under its source and date, so that a restart serves it at once and dated
// requests keep every day taken; beside them each source's validators of
// the newest one.
//   the ECB:            eurofxref-YYYY-MM-DD.xml (or .csv, with .gz when packed)
//   Norges Bank:        norges-bank-YYYY-MM-DD.csv, its history pieces
//                       norges-bank-FROM-TO.csv
//   the Bank of Russia: bank-of-russia-YYYY-MM-DD.xml, its history pieces of
//                       one currency's series bank-of-russia-eur-FROM-TO.xml
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/rate_sources.h"
#include "tools/rates/fetching/rates_fetcher.h"

namespace rates {

// The ECB's validators file, by its old name; the others are NAME-validators.txt.
inline constexpr std::string_view kValidatorsFile = "source-validators.txt";
// Held by the one instance that fetches into the directory, for as long as
// it runs; it holds that instance's process id.
inline constexpr std::string_view kFetchLockFile = "vantelle-rates.lock";
// More saved daily files of a source than this are not read: ten years of
// working days. History pieces are few and are all read.
inline constexpr std::size_t kMaxSavedFiles = 2600;

// What the source said of the file saved last, to ask it for something newer.
struct SavedValidators {
    // The address asked.
    std::string source;
    // The newest date of that file.
    std::string date;
    FetchValidators validators;
};

// A saved file of one source, as its name tells.
struct SavedFile {
    std::filesystem::path path;
    // Lower-case currency code of a history piece of one currency's series;
    // empty for a daily file and for a piece of every currency.
    std::string series;
    // The days it covers: a daily file is named by its newest day alone.
    std::string from;
    std::string to;
    bool piece = false;
};

// The saved files of `source` in `directory`, in the order they are read:
// by the last day each covers, a history piece before a daily file of the
// same day. None when the directory is not there.
std::vector<SavedFile> SavedFilesOf(const std::filesystem::path& directory,
                                    RatesSource source = RatesSource::Ecb);
// Their paths alone.
std::vector<std::filesystem::path> SavedRatesFiles(const std::filesystem::path& directory,
                                                   RatesSource source = RatesSource::Ecb);

// Whether `name` is that of a saved file of any source, daily or a piece.
bool IsSavedRatesName(std::string_view name);
// Whether `name` is that of a source's validators file.
bool IsValidatorsName(std::string_view name);

// The name a daily file of `source` with `bytes` gets for `date`.
std::string SavedRatesName(std::string_view bytes, const std::string& date,
                           RatesSource source = RatesSource::Ecb);
// The name of a history piece of `source` covering `from` to `to`.
std::string SavedPieceName(std::string_view bytes, RatesSource source, const std::string& series,
                           const std::string& from, const std::string& to);

// Saves `bytes` as the daily file of `date`, whole or not at all (the
// directory is made when missing), and gives its path. Throws std::runtime_error.
std::filesystem::path SaveRatesFile(const std::filesystem::path& directory, std::string_view bytes,
                                    const std::string& date, RatesSource source = RatesSource::Ecb);
// The same for a history piece.
std::filesystem::path SavePieceFile(const std::filesystem::path& directory, std::string_view bytes,
                                    RatesSource source, const std::string& series,
                                    const std::string& from, const std::string& to);

// The name of the validators file of `source`.
std::string ValidatorsFileName(RatesSource source);
// Throws std::runtime_error.
void SaveValidators(const std::filesystem::path& directory, const SavedValidators& saved,
                    RatesSource source = RatesSource::Ecb);
// Nothing when there are none, or the file is not of our making.
std::optional<SavedValidators> LoadValidators(const std::filesystem::path& directory,
                                              RatesSource source = RatesSource::Ecb);

}  // namespace rates
