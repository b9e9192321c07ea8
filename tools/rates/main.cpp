// vantelle-rates: the companion conversion service of the tool.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "tools/rates/command_line.h"
#include "tools/rates/data_directory.h"
#include "tools/rates/default_rates_files.h"
#include "tools/rates/open_file_limit.h"
#include "tools/rates/program_directory.h"
#include "tools/rates/rate_book.h"
#include "tools/rates/rate_history.h"
#include "tools/rates/rates_server.h"
#include "tools/rates/stop_signals.h"
#include "tools/rates/windowless.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// How long --stop waits for the windowless service to finish its stop.
constexpr std::chrono::seconds kStopWait{15};

void Say(const std::string& text) {
    std::fprintf(stderr, "vantelle-rates: %s\n", text.c_str());
}

rates::RateBook LoadBook(const rates::Options& options) {
    std::vector<std::filesystem::path> files(options.ratesFiles.begin(), options.ratesFiles.end());
    if (files.empty()) {
        files = rates::DefaultRatesFiles(rates::ProgramDirectory());
    }
    rates::RateHistory history;
    for (const std::filesystem::path& file : files) {
        rates::LoadRatesFile(file, history);
    }
    return rates::MakeRateBook(history, options.date);
}

std::string Summary(const rates::RateBook& book) {
    std::string codes;
    for (const auto& [code, rate] : book.PerEuro()) {
        codes += (codes.empty() ? "" : " ") + code;
    }
    return "rates of " + book.Date() + " for " + std::to_string(book.PerEuro().size()) +
           " currencies: " + codes;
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
    if (options.windowless) {
        rates::SendErrorsToFile(rates::PrepareLogFile(rates::DefaultDataDirectory()));
    }
    rates::RateBook book = LoadBook(options);
    if (options.check) {
        Say(Summary(book));
        return 0;
    }
    const std::string summary = Summary(book);
    rates::LogWriter log(stderr);
    rates::RatesServer server(std::move(book), options.latestVersion, log.Sink(),
                              Settings(options));
    const rates::StopSignals signals([&server] { server.Stop(); });
    std::unique_ptr<rates::WindowlessSession> session;
    if (options.windowless) {
        session = std::make_unique<rates::WindowlessSession>([&server] { server.Stop(); });
    }
    rates::ListenAddress bound = options.listen;
    bound.port = server.Bind(options.listen);
    Say(summary);
    Say("listening on http://" + rates::FormatListenAddress(bound) + "/");
    server.Run();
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
