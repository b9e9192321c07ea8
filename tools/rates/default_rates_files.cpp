#include "tools/rates/default_rates_files.h"

#include <filesystem>
#include <system_error>

namespace rates {

std::vector<std::string> DefaultRatesFiles() {
    std::vector<std::string> files{VANTELLE_RATES_SHIPPED_FILE};
    std::error_code error;
    if (std::filesystem::is_regular_file(VANTELLE_RATES_DOWNLOADED_FILE, error)) {
        files.emplace_back(VANTELLE_RATES_DOWNLOADED_FILE);
    }
    return files;
}

}  // namespace rates
