// The rates files the service reads when no --rates is given, both beside
// its program: the history it ships, which the build and the installer put
// there, and the ECB's current daily file when scripts/update-rates.sh has
// put one there. Of the two, the newer date is served.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace rates {

inline constexpr std::string_view kShippedRatesFile = "eurofxref-hist.csv.gz";
// The aggregated snapshots shipped beside it, the snapshots source's file
// (snapshots_source.h): only for what no central bank has near the day.
inline constexpr std::string_view kShippedSnapshotsFile = "currency-snapshots.csv.gz";
inline constexpr std::string_view kDownloadedRatesFile = "eurofxref-daily.xml";

// The shipped file, whether it is there or not (its absence is an error
// worth a message), and the downloaded one when it is there.
std::vector<std::filesystem::path> DefaultRatesFiles(const std::filesystem::path& programDirectory);

}  // namespace rates
