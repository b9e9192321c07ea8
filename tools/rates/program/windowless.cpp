/*
 * Prepares the service's log path at startup: the data directory is created, and a log over
 * kMaxLogBytes is renamed aside.
 */
#include "tools/rates/program/windowless.h"

#include <system_error>

namespace rates {

std::filesystem::path PrepareLogFile(const std::filesystem::path& dataDirectory) {
    std::filesystem::create_directories(dataDirectory);
    const std::filesystem::path log = dataDirectory / "vantelle-rates.log";
    std::error_code error;
    // A missing log only sets `error`, so nothing is renamed and the path is still returned.
    const std::uintmax_t size = std::filesystem::file_size(log, error);
    if (!error && size > kMaxLogBytes) {
        std::filesystem::rename(log, dataDirectory / "vantelle-rates.old.log");
    }
    return log;
}

}  // namespace rates
