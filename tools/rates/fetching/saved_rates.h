// The data directory's part in the rates: each file fetched is kept there
// under its source and date, so that a restart serves it at once and dated
// requests keep every day taken; beside them each source's validators of
// the newest one. A source's files begin with its prefix and end with its
// form (RatesSourceAdapter): PREFIXYYYY-MM-DD.FORM for a daily file,
// PREFIXFROM-TO.FORM for a piece of history of all its currencies and
// PREFIXabc-FROM-TO.FORM for a piece of one currency's series (abc its code
// in lower case); eurofxref-2026-05-28.xml, norges-bank-2026-05-28.csv,
// bank-of-russia-eur-2026-03-01-2026-05-27.xml.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/rate_sources.h"
#include "tools/rates/fetching/rates_fetcher.h"
#include "tools/rates/sources/rates_source.h"
#include "tools/rates/sources/source_registry.h"

namespace rates {

// Held by the one instance that fetches into the directory, for as long as
// it runs; it holds that instance's process id.
inline constexpr std::string_view kFetchLockFile = "vantelle-rates.lock";
// More saved daily files of a source than this are not read, only the
// newest: ten years of working days. History pieces are not counted here and
// are all read: a calendar year at most each (90 days for the Monetary
// Authority of Macao), but one a calendar day for the Central Bank of
// Uzbekistan, from 2023-01-01 (some 1,450 files by the end of 2026).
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
                                    const RatesSourceAdapter& source);
// Their paths alone.
std::vector<std::filesystem::path> SavedRatesFiles(const std::filesystem::path& directory,
                                                   const RatesSourceAdapter& source);

// Whether `name` is that of a saved file of any official source of
// `registry`, daily or a piece.
bool IsSavedRatesName(std::string_view name, const SourceRegistry& registry = *ServiceRegistry());
// Whether `name` is that of an official source's validators file.
bool IsValidatorsName(std::string_view name, const SourceRegistry& registry = *ServiceRegistry());

// The name a daily file of `source` with `bytes` gets for `date`.
std::string SavedRatesName(std::string_view bytes, const std::string& date,
                           const RatesSourceAdapter& source);
// The name of a history piece of `source` covering `from` to `to`.
std::string SavedPieceName(std::string_view bytes, const RatesSourceAdapter& source,
                           const std::string& series, const std::string& from,
                           const std::string& to);

// Saves `bytes` as the daily file of `date`, whole or not at all (the
// directory is made when missing), and gives its path. Throws std::runtime_error.
std::filesystem::path SaveRatesFile(const std::filesystem::path& directory, std::string_view bytes,
                                    const std::string& date, const RatesSourceAdapter& source);
// The same for a history piece.
std::filesystem::path SavePieceFile(const std::filesystem::path& directory, std::string_view bytes,
                                    const RatesSourceAdapter& source, const std::string& series,
                                    const std::string& from, const std::string& to);

// Throws std::runtime_error.
void SaveValidators(const std::filesystem::path& directory, const SavedValidators& saved,
                    const RatesSourceAdapter& source);
// Nothing when there are none, or the file is not of our making.
std::optional<SavedValidators> LoadValidators(const std::filesystem::path& directory,
                                              const RatesSourceAdapter& source);

}  // namespace rates
