#include "tools/rates/program/command_line.h"

#include <algorithm>
#include <string_view>

#include "tools/rates/answers/update_page.h"
#include "tools/rates/book/daily_rates.h"
#include "tools/rates/server/server_limits.h"

namespace rates {

namespace {

struct Argument {
    std::string_view name;
    std::optional<std::string_view> inlineValue;
};

Argument SplitArgument(std::string_view text) {
    const size_t eq = text.find('=');
    if (!text.starts_with("--") || eq == std::string_view::npos) {
        return {text, std::nullopt};
    }
    return {text.substr(0, eq), text.substr(eq + 1)};
}

std::optional<std::size_t> ParseThreads(std::string_view text) {
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::size_t threads = std::stoul(std::string(text));
    if (threads < 1 || threads > kMaxThreads) {
        return std::nullopt;
    }
    return threads;
}

// An address the fetcher may take: http or https, and nothing in it that
// could break a request line.
bool IsSourceAddress(std::string_view text) {
    if (!text.starts_with("http://") && !text.starts_with("https://")) {
        return false;
    }
    const std::size_t rest = text.find("//") + 2;
    return text.size() > rest && text.size() <= 2048 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

std::optional<std::chrono::seconds> ParseRefresh(std::string_view text) {
    if (text.empty() || text.size() > 7 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::chrono::seconds seconds{std::stol(std::string(text))};
    if (seconds < std::chrono::seconds{1} || seconds > kMaxRefreshInterval) {
        return std::nullopt;
    }
    return seconds;
}

// --source URL|none, or --source NAME=URL|none for one source by its name.
std::optional<UsageError> ApplySource(std::string_view value, const SourceRegistry& registry,
                                      Options& options) {
    if (value == "none") {
        for (std::string& address : options.sources) {
            address.clear();
        }
        return std::nullopt;
    }
    const std::size_t eq = value.find('=');
    const std::size_t colon = value.find(':');
    if (eq != std::string_view::npos && (colon == std::string_view::npos || eq < colon)) {
        const std::string_view name = value.substr(0, eq);
        const std::string_view address = value.substr(eq + 1);
        const std::optional<RatesSource> source = registry.Named(name);
        if (!source || !registry[*source].Facts().official) {
            return UsageError{"--source names " + registry.FetchedNames() + ", not '" +
                              std::string(name) + "'"};
        }
        if (address == "none") {
            options.sources[source->index].clear();
        } else if (IsSourceAddress(address)) {
            options.sources[source->index] = std::string(address);
        } else {
            return UsageError{"--source " + std::string(name) +
                              "= wants an http:// or https:// address, or none"};
        }
        return std::nullopt;
    }
    if (!IsSourceAddress(value)) {
        return UsageError{"--source wants an http:// or https:// address, or none"};
    }
    // A bare address is the first source's, whose files --rates gives.
    options.sources[0] = std::string(value);
    return std::nullopt;
}

std::optional<UsageError> Apply(std::string_view name, std::string_view value,
                                const SourceRegistry& registry, Options& options) {
    if (name == "--listen") {
        const std::optional<ListenAddress> address = ParseListenAddress(value);
        if (!address) {
            return UsageError{"--listen wants HOST:PORT, such as 127.0.0.1:8631"};
        }
        options.listen = *address;
    } else if (name == "--rates") {
        if (value.empty()) {
            return UsageError{"--rates wants a file name"};
        }
        options.ratesFiles.emplace_back(value);
    } else if (name == "--date") {
        if (!IsIsoDate(value)) {
            return UsageError{"--date wants a date written YYYY-MM-DD"};
        }
        options.date = std::string(value);
    } else if (name == "--latest-version") {
        if (!IsVersionText(value) || value.size() > kMaxVersionChars) {
            return UsageError{"--latest-version wants digits joined by points, such as " +
                              std::string(kDefaultLatestVersion)};
        }
        options.latestVersion = std::string(value);
    } else if (name == "--threads") {
        const std::optional<std::size_t> threads = ParseThreads(value);
        if (!threads) {
            return UsageError{"--threads wants a number from 1 to " + std::to_string(kMaxThreads)};
        }
        options.threads = *threads;
    } else if (name == "--source") {
        return ApplySource(value, registry, options);
    } else if (name == "--refresh") {
        const std::optional<std::chrono::seconds> refresh = ParseRefresh(value);
        if (!refresh) {
            return UsageError{"--refresh wants seconds from 1 to " +
                              std::to_string(kMaxRefreshInterval.count())};
        }
        options.refresh = *refresh;
    } else if (name == "--data-dir") {
        if (value.empty()) {
            return UsageError{"--data-dir wants a directory"};
        }
        options.dataDirectory = std::string(value);
    }
    return std::nullopt;
}

bool TakesValue(std::string_view name) {
    return name == "--listen" || name == "--rates" || name == "--date" ||
           name == "--latest-version" || name == "--threads" || name == "--source" ||
           name == "--refresh" || name == "--data-dir";
}

// Beyond this an address is cut short in the usage text.
constexpr std::size_t kMaxShownAddress = 52;

// A line for each fetched source of `registry`: its name and its address.
std::string SourceLines(const SourceRegistry& registry) {
    std::string lines;
    for (const RatesSource source : registry.All()) {
        const RatesSourceFacts& facts = registry[source].Facts();
        if (!facts.official) {
            continue;
        }
        std::string address(facts.defaultAddress);
        if (address.size() > kMaxShownAddress) {
            address = address.substr(0, address.rfind('/', kMaxShownAddress) + 1) + "...";
        }
        lines += "                          " + std::string(facts.name) + " " + address + "\n";
    }
    return lines;
}

}  // namespace

std::vector<std::string> DefaultSourceAddresses(const SourceRegistry& registry) {
    std::vector<std::string> addresses;
    for (const RatesSource source : registry.All()) {
        const RatesSourceFacts& facts = registry[source].Facts();
        addresses.emplace_back(facts.official ? facts.defaultAddress : "");
    }
    return addresses;
}

std::variant<Options, UsageError> ParseCommandLine(const std::vector<std::string>& arguments,
                                                   const SourceRegistry& registry) {
    Options options;
    options.sources = DefaultSourceAddresses(registry);
    options.latestVersion = std::string(kDefaultLatestVersion);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const Argument argument = SplitArgument(arguments[i]);
        if (argument.name == "--help" || argument.name == "-h") {
            options.help = true;
            continue;
        }
        if (argument.name == "--check" && !argument.inlineValue) {
            options.check = true;
            continue;
        }
        if (argument.name == "--follow" && !argument.inlineValue) {
            options.follow = true;
            continue;
        }
        if (argument.name == "--windowless" && !argument.inlineValue) {
            options.windowless = true;
            continue;
        }
        if (argument.name == "--stop" && !argument.inlineValue) {
            options.stop = true;
            continue;
        }
        if (!TakesValue(argument.name)) {
            return UsageError{"unknown argument '" + arguments[i] + "'"};
        }
        std::string_view value;
        if (argument.inlineValue) {
            value = *argument.inlineValue;
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return UsageError{std::string(argument.name) + " wants a value"};
        }
        if (std::optional<UsageError> error = Apply(argument.name, value, registry, options)) {
            return *error;
        }
    }
    if (options.stop && (options.windowless || options.check || options.follow)) {
        return UsageError{"--stop goes alone"};
    }
    if (options.follow && std::any_of(options.sources.begin(), options.sources.end(),
                                      [](const std::string& source) { return !source.empty(); })) {
        return UsageError{
            "--follow goes with --source none: one instance fetches, the others follow"};
    }
    return options;
}

std::string UsageText(const SourceRegistry& registry) {
    return "usage: vantelle-rates [--listen HOST:PORT] [--rates FILE]... [--date YYYY-MM-DD]\n"
           "                      [--source [NAME=]URL|none]... [--refresh SECONDS]\n"
           "                      [--data-dir DIR]\n"
           "                      [--latest-version VERSION] [--threads N] [--check]\n"
           "                      [--follow] [--windowless]\n"
           "       vantelle-rates --stop\n"
           "\n"
           "Serves currency conversions over HTTP from the reference rates of the central\n"
           "banks named at --source (and shipped snapshots for what none has):\n"
           "  GET /microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100\n"
           "  GET /microservice/currency?...&date=2015-04-24   (the rates of that day)\n"
           "  GET /?qq=Quorrel1.01.20150422   (the update page)\n"
           "  GET /healthz                    (\"ok\" and the date served, for load balancers,\n"
           "                                  then each source's newest day and last failure)\n"
           "\n"
           "  --listen HOST:PORT      where to listen (default 127.0.0.1:8631; port 0 for any\n"
           "                          free port, which is then printed)\n"
           "  --rates FILE            an ECB rates file, eurofxref-daily.xml or\n"
           "                          eurofxref-hist.csv, either of them gzip-packed or not;\n"
           "                          repeatable, later files win for the same date (default:\n"
           "                          eurofxref-hist.csv.gz beside the program, and the\n"
           "                          eurofxref-daily.xml that scripts/update-rates.sh puts\n"
           "                          there when it is there)\n"
           "  --date YYYY-MM-DD       serve the rates of this date when a request names\n"
           "                          none (default: the newest)\n"
           "  --source NAME=URL|none  where the source NAME is fetched from while serving,\n"
           "                          or none for not at all; repeatable. A bare URL is the\n"
           "                          first source's; none alone turns every source off.\n"
           "                          The sources, in their order, and their addresses:\n" +
           SourceLines(registry) +
           "  --refresh SECONDS       how often a source given another address is looked at\n"
           "                          (default 3600); at its own, each goes by the time it\n"
           "                          publishes\n"
           "  --data-dir DIR          where fetched rates are kept and read at start\n"
           "                          (default $XDG_DATA_HOME/vantelle, else\n"
           "                          ~/.local/share/vantelle; %LOCALAPPDATA%\\Vantelle on\n"
           "                          Windows)\n"
           "  --latest-version V      newest version the update page names (default " +
           std::string(kDefaultLatestVersion) +
           ")\n"
           "  --threads N             threads serving the connections (default: one per\n"
           "                          processor core)\n"
           "  --follow                with --source none: take up within a few seconds\n"
           "                          every file that another instance fetching into the\n"
           "                          same --data-dir saves there (/healthz says so)\n"
           "  --check                 load the rates, say what would be served, and end\n"
           "  --windowless            run without a console (as vantelle-start starts it at\n"
           "                          logon): log to vantelle-rates.log in the data folder\n"
           "                          (%LOCALAPPDATA%\\Vantelle; elsewhere\n"
           "                          $XDG_DATA_HOME/vantelle), one such service per user\n"
           "  --stop                  ask the windowless service to end, and wait for it\n"
           "                          (exit 0 once none runs, 1 when it did not end in time)\n"
           "\n"
           "Ends cleanly on SIGINT and SIGTERM (on Windows: Ctrl+C, Ctrl+Break, closing\n"
           "the console), and when windowless also on --stop and at logoff or shutdown;\n"
           "SIGHUP reads the rates files and the data directory again.\n"
           "One access line per request goes to standard error (or the log file).\n";
}

}  // namespace rates
