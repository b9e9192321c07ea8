// The command line of vantelle-rates.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/rates/server/listen_address.h"
#include "tools/rates/sources/source_registry.h"

namespace rates {

// --refresh: from a second to a week.
inline constexpr std::chrono::seconds kMaxRefreshInterval{7 * 24 * 3600};

// The public address of each official source of `registry`, by its place;
// none for the others.
std::vector<std::string> DefaultSourceAddresses(const SourceRegistry& registry);

struct Options {
    ListenAddress listen;
    // In the order given; empty means the files that ship with the service.
    std::vector<std::string> ratesFiles;
    // The reference date to serve; the newest in the files when not given.
    std::optional<std::string> date;
    std::string latestVersion;
    // Threads that serve the connections; 0 for one per processor core.
    std::size_t threads = 0;
    // Where each source's newer rates are fetched from, by its place in the
    // registry; empty for not at all (--source NAME=none; --source none for
    // every source). The snapshots are never fetched.
    std::vector<std::string> sources;
    // How often each source's daily file is asked for.
    std::chrono::seconds refresh{3600};
    // Where fetched rates are kept; the system's place for the user's data
    // when not given.
    std::optional<std::string> dataDirectory;
    // Take up the files that another instance saves in the data directory
    // (with --source none).
    bool follow = false;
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
// `registry` names the sources that --source may name.
std::variant<Options, UsageError> ParseCommandLine(
    const std::vector<std::string>& arguments, const SourceRegistry& registry = *ServiceRegistry());

std::string UsageText(const SourceRegistry& registry = *ServiceRegistry());

}  // namespace rates
