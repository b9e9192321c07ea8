#include "tools/rates/sources/default_rates_files.h"

#include <system_error>

namespace rates {

std::vector<std::filesystem::path> DefaultRatesFiles(
    const std::filesystem::path& programDirectory) {
    std::vector<std::filesystem::path> files{programDirectory / kShippedRatesFile};
    const std::filesystem::path downloaded = programDirectory / kDownloadedRatesFile;
    std::error_code error;
    if (std::filesystem::is_regular_file(downloaded, error)) {
        files.push_back(downloaded);
    }
    return files;
}

}  // namespace rates
