// vantelle-rates: the companion conversion service of the tool.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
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
#include "tools/rates/fetching/rates_fetcher.h"
#include "tools/rates/fetching/rates_keeper.h"
#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/program/command_line.h"
#include "tools/rates/program/data_directory.h"
#include "tools/rates/program/open_file_limit.h"
#include "tools/rates/program/program_directory.h"
#include "tools/rates/program/stop_signals.h"
#include "tools/rates/program/windowless.h"
#include "tools/rates/server/rates_server.h"
#include "tools/rates/sources/default_rates_files.h"
#include "tools/rates/sources/rates_file.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// How long --stop waits for the windowless service to finish its stop.
constexpr std::chrono::seconds kStopWait{15};

void Say(const std::string& text) {
    std::fprintf(stderr, "vantelle-rates: %s\n", text.c_str());
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// The rates files given, or the shipped ones, then the files fetched before
// and kept in the data directory; later files win for the same date. The
// origin named is the file that brought the newest day.
struct LoadedRates {
    std::shared_ptr<rates::RateHistory> history = std::make_shared<rates::RateHistory>();
    std::string origin;
};

void LoadInto(const std::filesystem::path& file, LoadedRates& loaded) {
    const std::string before = loaded.history->Empty() ? "" : loaded.history->NewestDate();
    rates::LoadRatesFile(file, *loaded.history);
    if (loaded.history->NewestDate() > before) {
        loaded.origin = rates::DisplayName(file);
    }
}

// A saved file that cannot be read is passed over (the rates given and the
// other saved files are still served), with a line saying so.
void LoadSavedInto(const std::filesystem::path& directory, LoadedRates& loaded) {
    for (const std::filesystem::path& file : rates::SavedRatesFiles(directory)) {
        rates::RateHistory saved;
        try {
            rates::LoadRatesFile(file, saved);
        } catch (const rates::RatesFileError& error) {
            Say(std::string(error.what()) + "; passed over");
            continue;
        }
        const std::string before = loaded.history->NewestDate();
        loaded.history->Merge(saved);
        if (loaded.history->NewestDate() > before) {
            loaded.origin = rates::DisplayName(file);
        }
    }
}

std::shared_ptr<const rates::ServedRates> LoadRates(
    const rates::Options& options, const std::optional<std::filesystem::path>& dataDirectory,
    const std::shared_ptr<const rates::SourceHealth>& health) {
    std::vector<std::filesystem::path> files(options.ratesFiles.begin(), options.ratesFiles.end());
    if (files.empty()) {
        files = rates::DefaultRatesFiles(rates::ProgramDirectory());
    }
    LoadedRates loaded;
    for (const std::filesystem::path& file : files) {
        LoadInto(file, loaded);
    }
    if (dataDirectory) {
        LoadSavedInto(*dataDirectory, loaded);
    }
    rates::SourceHistories sources;
    sources[rates::IndexOf(rates::RatesSource::Ecb)] = std::move(loaded.history);
    return std::make_shared<const rates::ServedRates>(std::move(sources), options.date,
                                                      loaded.origin, health);
}

std::optional<std::filesystem::path> DataDirectory(const rates::Options& options) {
    if (options.dataDirectory) {
        return std::filesystem::path(*options.dataDirectory);
    }
    try {
        return rates::DefaultDataDirectory();
    } catch (const std::exception& error) {
        Say(std::string(error.what()) + "; fetched rates are not kept");
        return std::nullopt;
    }
}

// The validators of the saved file, when they are of this source and of
// the day served: else the source is asked for its file unconditionally.
rates::FetchValidators ValidatorsFor(const std::optional<std::filesystem::path>& dataDirectory,
                                     const std::string& source, const rates::ServedRates& served) {
    if (!dataDirectory) {
        return {};
    }
    const std::optional<rates::SavedValidators> saved = rates::LoadValidators(*dataDirectory);
    if (!saved || saved->source != source || saved->date != served.NewestDate()) {
        return {};
    }
    return saved->validators;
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
        Say("the open-file limit of " + std::to_string(openFiles) + " allows " +
            std::to_string(settings.limits.maxConnections) + " connections at once");
    }
    return settings;
}

int StopWindowless() {
    switch (rates::StopWindowlessService(kStopWait)) {
        case rates::StopOutcome::NoneRunning:
            Say("no windowless service runs");
            return 0;
        case rates::StopOutcome::Stopped:
            Say("the windowless service has stopped");
            return 0;
        case rates::StopOutcome::StillRunning:
            Say("the windowless service did not stop within " + std::to_string(kStopWait.count()) +
                " s");
            return kExitFailure;
    }
    return kExitFailure;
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
        health->SetFollowed(Utf8(*dataDirectory));
        follower = std::make_unique<rates::DataDirectoryFollower>(
            *dataDirectory, [](const std::string& line) { Say(line); });
    }
    const auto load = [&options, &dataDirectory, &health] {
        return LoadRates(options, dataDirectory, health);
    };
    std::shared_ptr<const rates::ServedRates> served = load();
    if (options.check) {
        Say(served->Summary());
        return 0;
    }
    rates::KeeperSettings keeping;
    keeping.source = options.source;
    keeping.interval = options.refresh;
    keeping.dataDirectory = dataDirectory;
    keeping.date = options.date;
    keeping.validators = ValidatorsFor(dataDirectory, options.source, *served);
    const std::string summary = served->Summary();
    rates::LogWriter log(stderr);
    rates::RatesServer server(std::move(served), options.latestVersion, log.Sink(),
                              Settings(options));
    std::unique_ptr<rates::RatesFetcher> fetcher;
    if (!options.source.empty()) {
        fetcher = rates::MakeRatesFetcher();
    }
    rates::RatesKeeper keeper(
        std::move(keeping), std::move(fetcher),
        [&server](std::shared_ptr<const rates::ServedRates> rates) {
            server.Publish(std::move(rates));
        },
        [&server] { return server.Served(); }, [](const std::string& line) { Say(line); });
    const rates::StopSignals signals([&server] { server.Stop(); },
                                     [&keeper, &load] { keeper.Reload(load); });
    std::unique_ptr<rates::WindowlessSession> session;
    if (options.windowless) {
        session = std::make_unique<rates::WindowlessSession>([&server] { server.Stop(); });
    }
    rates::ListenAddress bound = options.listen;
    bound.port = server.Bind(options.listen);
    Say(summary);
    Say("listening on http://" + rates::FormatListenAddress(bound) + "/");
    keeper.Start();
    // Held here, so that it ends before the keeper that it reloads through.
    const std::unique_ptr<rates::DataDirectoryFollower> following = std::move(follower);
    if (following) {
        Say("following " + Utf8(following->Directory()) +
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
    Say("stopped");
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
        Say(error->message);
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
        Say(error.what());
        return kExitFailure;
    }
}
