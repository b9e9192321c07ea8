// The command line of vantelle-rates.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "tools/rates/listen_address.h"

namespace rates {

struct Options {
    ListenAddress listen;
    // In the order given; empty means the files that ship with the service.
    std::vector<std::string> ratesFiles;
    // The reference date to serve; the newest in the files when not given.
    std::optional<std::string> date;
    std::string latestVersion;
    // Threads that serve the connections; 0 for one per processor core.
    std::size_t threads = 0;
    // Load the rates, say what would be served, and end.
    bool check = false;
    // Run without a console: log to a file in the data directory, one such
    // service per user, ending on a --stop and at the end of the session.
    bool windowless = false;
    // Ask the windowless service to end, wait for it, and end.
    bool stop = false;
    bool help = false;
};

struct UsageError {
    std::string message;
};

// `arguments` without the program name. Options take their value as the next
// argument or after '=' ("--listen=127.0.0.1:0").
std::variant<Options, UsageError> ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace rates
