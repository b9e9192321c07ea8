// vantelle-rates: the companion conversion service of the tool.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "tools/rates/book/rate_book.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/book/source_health.h"
#include "tools/rates/fetching/data_directory_follower.h"
#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/fetching/fetched_rates_check.h"
#include "tools/rates/fetching/left_out_record.h"
#include "tools/rates/fetching/publication_schedule.h"
#include "tools/rates/fetching/rates_fetcher.h"
#include "tools/rates/fetching/rates_keeper.h"
#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/program/command_line.h"
#include "tools/rates/program/data_directory.h"
#include "tools/rates/program/data_directory_lock.h"
#include "tools/rates/program/open_file_limit.h"
#include "tools/rates/program/program_directory.h"
#include "tools/rates/program/reads_in_order.h"
#include "tools/rates/program/stop_signals.h"
#include "tools/rates/program/windowless.h"
#include "tools/rates/server/rates_server.h"
#include "tools/rates/sources/default_rates_files.h"
#include "tools/rates/sources/rates_file.h"
#include "tools/rates/sources/source_registry.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// How long --stop waits for the windowless service to finish its stop.
constexpr std::chrono::seconds kStopWait{15};

// A line of the service's log: standard error, or the log file when windowless.
void LogLine(const std::string& text) {
    std::fprintf(stderr, "vantelle-rates: %s\n", text.c_str());
}

// The rates files given, or the shipped ones, then the files fetched before
// and kept in the data directory; later files win for the same date. The
// origin named is the file that brought the newest day.
struct LoadedRates {
    std::vector<std::shared_ptr<rates::RateHistory>> quoted;
    std::string newest;
    std::string origin;

    explicit LoadedRates(const rates::SourceRegistry& registry) {
        for (std::size_t source = 0; source < registry.Count(); ++source) {
            quoted.push_back(std::make_shared<rates::RateHistory>());
        }
    }

    // Takes `file` as the origin when `history` now has the newest day.
    void NoteNewestFrom(const rates::RateHistory& history, const std::filesystem::path& file) {
        if (!history.Empty() && history.NewestDate() > newest) {
            newest = history.NewestDate();
            origin = rates::DisplayName(file);
        }
    }
};

// The saved files passed over for a day later than their source can have
// published, each named in the log once however often the files are read
// again. The loads come one at a time: at start, then under the keeper's
// lock.
using UnpublishedFiles = std::set<std::string>;

// One saved file of an official source, as read on a thread of its own.
struct SavedFile {
    rates::RatesSource source;
    std::filesystem::path path;
};

struct SavedFileRead {
    rates::RateHistory rates;
    // Why the file is passed over: it cannot be read, or it is dated later
    // than its source can have published by the clock.
    std::optional<std::string> unreadable;
    std::optional<std::string> unpublished;
};

SavedFileRead ReadSavedFile(const rates::SourceRegistry& registry, const SavedFile& file,
                            const std::string& today, const rates::LeftOutRecord& leftOut) {
    const rates::RatesSourceAdapter& adapter = registry[file.source];
    SavedFileRead read;
    try {
        adapter.ReadFile(file.path, read.rates);
    } catch (const rates::RatesFileError& error) {
        read.unreadable = error.what();
        return read;
    }
    read.unpublished = rates::UnpublishedDayOf(read.rates, adapter.Facts(), today);
    if (!read.unpublished) {
        leftOut.TakeOutOf(adapter, read.rates);
    }
    return read;
}

// Each official source's saved files, read several at a time and merged in
// their order. A saved file that cannot be read, or one dated later than its
// source can have published, is passed over (the rates given and the other
// saved files are still served), with a line saying so. Each file gives its
// rates without those that `leftOut` records of its source.
void LoadSavedInto(const std::filesystem::path& directory, const rates::SourceRegistry& registry,
                   const std::string& today, const rates::LeftOutRecord& leftOut,
                   UnpublishedFiles& unpublished, LoadedRates& loaded) {
    std::vector<SavedFile> files;
    for (const rates::RatesSource source : registry.All()) {
        if (registry[source].Facts().official) {
            for (std::filesystem::path& path :
                 rates::SavedRatesFiles(directory, registry[source])) {
                files.push_back({source, std::move(path)});
            }
        }
    }
    rates::ReadInOrder<SavedFileRead>(
        files.size(), std::thread::hardware_concurrency(),
        [&](std::size_t index) { return ReadSavedFile(registry, files[index], today, leftOut); },
        [&](std::size_t index, SavedFileRead& read) {
            const SavedFile& file = files[index];
            if (read.unreadable) {
                LogLine(*read.unreadable + "; passed over");
                return;
            }
            if (read.unpublished) {
                if (unpublished.insert(rates::DisplayName(file.path)).second) {
                    LogLine(rates::DisplayName(file.path) + ": " + *read.unpublished +
                            "; passed over");
                }
                return;
            }
            rates::RateHistory& history = *loaded.quoted[file.source.index];
            history.Merge(read.rates);
            loaded.NoteNewestFrom(history, file.path);
        });
}

// A file shipped beside the program for `source` (the snapshots, for what
// no bank has); a service without it still serves the other sources' rates.
void LoadShippedInto(const rates::SourceRegistry& registry, rates::RatesSource source,
                     LoadedRates& loaded) {
    const rates::RatesSourceAdapter& adapter = registry[source];
    const std::optional<std::string_view> shipped = adapter.ShippedFile();
    if (!shipped) {
        return;
    }
    const std::filesystem::path file = rates::ProgramDirectory() / *shipped;
    rates::RateHistory& history = *loaded.quoted[source.index];
    try {
        adapter.ReadFile(file, history);
    } catch (const rates::RatesFileError& error) {
        LogLine(std::string(error.what()) + "; served without the " +
                std::string(adapter.Facts().name));
        return;
    }
    loaded.NoteNewestFrom(history, file);
}

// The files given (or the shipped history) are the first source's.
rates::KeptRates LoadRates(const rates::Options& options, const rates::SourceRegistry& registry,
                           const std::optional<std::filesystem::path>& dataDirectory,
                           const std::shared_ptr<const rates::SourceHealth>& health,
                           UnpublishedFiles& unpublished) {
    std::vector<std::filesystem::path> files(options.ratesFiles.begin(), options.ratesFiles.end());
    if (files.empty()) {
        files = rates::DefaultRatesFiles(rates::ProgramDirectory());
    }
    LoadedRates loaded(registry);
    const rates::RatesSource first{};
    rates::RateHistory& given = *loaded.quoted[first.index];
    for (const std::filesystem::path& file : files) {
        registry[first].ReadFile(file, given);
        loaded.NoteNewestFrom(given, file);
    }
    for (const rates::RatesSource source : registry.All()) {
        LoadShippedInto(registry, source, loaded);
    }
    if (dataDirectory) {
        const std::string today = rates::DateOf(std::chrono::system_clock::now());
        const rates::LeftOutRecord leftOut = rates::LeftOutRecord::Load(
            *dataDirectory, [](const std::string& line) { LogLine(line); });
        LoadSavedInto(*dataDirectory, registry, today, leftOut, unpublished, loaded);
    }
    rates::SourceHistories quoted = registry.NoHistories();
    for (const rates::RatesSource source : registry.All()) {
        if (!loaded.quoted[source.index]->Empty()) {
            quoted[source] = std::move(loaded.quoted[source.index]);
        }
    }
    std::shared_ptr<const rates::ServedRates> served =
        rates::SnapshotOfQuoted(quoted, options.date, loaded.origin, health);
    return {std::move(quoted), std::move(served)};
}

std::optional<std::filesystem::path> DataDirectory(const rates::Options& options) {
    if (options.dataDirectory) {
        return std::filesystem::path(*options.dataDirectory);
    }
    try {
        return rates::DefaultDataDirectory();
    } catch (const std::exception& error) {
        LogLine(std::string(error.what()) + "; fetched rates are not kept");
        return std::nullopt;
    }
}

rates::ServerSettings Settings(const rates::Options& options) {
    rates::ServerSettings settings;
    settings.threads =
        options.threads != 0
            ? options.threads
            : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, rates::kMaxThreads);
    // Each connection holds a descriptor; the listening socket, the rates
    // files and the standard streams want a few more.
    const std::size_t openFiles = rates::RaiseOpenFileLimit();
    if (openFiles < rates::kMaxConnections + rates::kReservedDescriptors) {
        settings.limits.maxConnections = openFiles > 2 * rates::kReservedDescriptors
                                             ? openFiles - rates::kReservedDescriptors
                                             : rates::kReservedDescriptors;
        LogLine("the open-file limit of " + std::to_string(openFiles) + " allows " +
                std::to_string(settings.limits.maxConnections) + " connections at once");
    }
    return settings;
}

int StopWindowless() {
    switch (rates::StopWindowlessService(kStopWait)) {
        case rates::StopOutcome::NoneRunning:
            LogLine("no windowless service runs");
            return 0;
        case rates::StopOutcome::Stopped:
            LogLine("the windowless service has stopped");
            return 0;
        case rates::StopOutcome::StillRunning:
            LogLine("the windowless service did not stop within " +
                    std::to_string(kStopWait.count()) + " s");
            return kExitFailure;
    }
    return kExitFailure;
}

bool Fetches(const rates::Options& options) {
    return std::any_of(options.sources.begin(), options.sources.end(),
                       [](const std::string& address) { return !address.empty(); });
}

// The lock of the data directory for an instance that fetches into it, and
// the partial files that an earlier one left there when it was ended in the
// middle of a save: with the lock held, no other process writes any.
std::unique_ptr<rates::DataDirectoryLock> LockForFetching(const std::filesystem::path& directory) {
    auto lock = std::make_unique<rates::DataDirectoryLock>(directory);
    for (const std::string& name : rates::RemovePartialFiles(directory)) {
        LogLine("removed " + rates::DisplayName(directory / name) +
                ", left half-written by an earlier run");
    }
    return lock;
}

int Serve(const rates::Options& options) {
    const std::optional<std::filesystem::path> dataDirectory = DataDirectory(options);
    if (options.windowless) {
        if (!dataDirectory) {
            throw std::runtime_error("no data folder for the windowless service's log");
        }
        rates::SendErrorsToFile(rates::PrepareLogFile(*dataDirectory));
    }
    const auto health = std::make_shared<rates::SourceHealth>();
    // The first look at the followed directory comes before the rates are
    // read, so that a file saved in between is taken up all the same.
    std::unique_ptr<rates::DataDirectoryFollower> follower;
    if (options.follow && !options.check) {
        if (!dataDirectory) {
            throw std::runtime_error("no data folder to follow");
        }
        health->SetFollowed(rates::DisplayName(*dataDirectory));
        follower = std::make_unique<rates::DataDirectoryFollower>(
            *dataDirectory, [](const std::string& line) { LogLine(line); });
    }
    UnpublishedFiles unpublished;
    const std::shared_ptr<const rates::SourceRegistry> registry = rates::ServiceRegistry();
    const auto load = [&options, &registry, &dataDirectory, &health, &unpublished] {
        return LoadRates(options, *registry, dataDirectory, health, unpublished);
    };
    rates::KeptRates kept = load();
    if (options.check) {
        LogLine(kept.served->Summary());
        return 0;
    }
    rates::KeeperSettings keeping;
    keeping.registry = registry;
    keeping.addresses = options.sources;
    // A source at its own address is looked at by its publication facts; one
    // given another (--source NAME=URL) every --refresh.
    keeping.publications.resize(registry->Count());
    for (const rates::RatesSource source : registry->All()) {
        const rates::RatesSourceFacts& facts = (*registry)[source].Facts();
        if (source.index < options.sources.size() && !options.sources[source.index].empty() &&
            options.sources[source.index] == facts.defaultAddress) {
            keeping.publications[source.index] = facts.publishes;
        }
    }
    keeping.interval = options.refresh;
    keeping.dataDirectory = dataDirectory;
    keeping.date = options.date;
    keeping.health = health;
    const std::string summary = kept.served->Summary();
    rates::LogWriter log(stderr);
    rates::RatesServer server(kept.served, options.latestVersion, log.Sink(), Settings(options));
    rates::RatesKeeper keeper(
        std::move(keeping), std::move(kept.quoted), [] { return rates::MakeRatesFetcher(); },
        [&server](std::shared_ptr<const rates::ServedRates> rates) {
            server.Publish(std::move(rates));
        },
        [&server] { return server.Served(); }, [](const std::string& line) { LogLine(line); });
    const rates::StopSignals signals([&server] { server.Stop(); },
                                     [&keeper, &load] { keeper.Reload(load); });
    std::unique_ptr<rates::WindowlessSession> session;
    if (options.windowless) {
        session = std::make_unique<rates::WindowlessSession>([&server] { server.Stop(); });
    }
    // Taken before the server binds, so that a second fetcher refuses to
    // start; after the windowless session, so that a second windowless
    // service says that one runs already.
    std::unique_ptr<rates::DataDirectoryLock> fetchLock;
    if (dataDirectory && Fetches(options)) {
        fetchLock = LockForFetching(*dataDirectory);
    }
    rates::ListenAddress bound = options.listen;
    bound.port = server.Bind(options.listen);
    LogLine(summary);
    LogLine("listening on http://" + rates::FormatListenAddress(bound) + "/");
    keeper.Start();
    // Held here, so that it ends before the keeper that it reloads through.
    const std::unique_ptr<rates::DataDirectoryFollower> following = std::move(follower);
    if (following) {
        LogLine("following " + rates::DisplayName(following->Directory()) +
                ": files saved there are taken up within " +
                std::to_string(rates::kFollowInterval.count() / 1000) + " s");
        following->Start([&keeper, &load] { keeper.Reload(load); });
    }
    server.Run();
    if (following) {
        following->Stop();
    }
    keeper.Stop();
    log.Flush();
    LogLine("stopped");
    if (session) {
        session->Stopped();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::variant<rates::Options, rates::UsageError> parsed =
        rates::ParseCommandLine(arguments);
    if (const auto* error = std::get_if<rates::UsageError>(&parsed)) {
        LogLine(error->message);
        std::fputs(rates::UsageText().c_str(), stderr);
        return kExitUsage;
    }
    const rates::Options& options = std::get<rates::Options>(parsed);
    if (options.help) {
        std::fputs(rates::UsageText().c_str(), stdout);
        return 0;
    }
    try {
        return options.stop ? StopWindowless() : Serve(options);
    } catch (const std::exception& error) {
        LogLine(error.what());
        return kExitFailure;
    }
}
