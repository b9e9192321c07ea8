// What the tests of the kept sources share: a keeper of loopback sources on
// the rates a loopback server serves, its log lines, the snapshots it
// published, and a source's rate of a day in a snapshot.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/recorded_replies.h"
#include "tests/rates/support/service_sources.h"
#include "tests/rates/support/test_connection.h"
#include "tools/rates/fetching/left_out_record.h"
#include "tools/rates/fetching/rates_keeper.h"

namespace rates::keeper_testing {

using testing_support::ScratchDirectory;

inline constexpr std::chrono::seconds kPatience{20};
inline constexpr const char* kDay = "2026-05-28";

class LogLines {
  public:
    RatesKeeper::Log Sink() {
        return [this](const std::string& line) {
            {
                const std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
            logged_.notify_all();
        };
    }
    bool WaitFor(const std::string& text) {
        std::unique_lock lock(mutex_);
        return logged_.wait_for(lock, kPatience, [&] {
            return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
                return line.find(text) != std::string::npos;
            });
        });
    }
    std::string All() {
        const std::lock_guard lock(mutex_);
        std::string all;
        for (const std::string& line : lines_) {
            all += line + "\n";
        }
        return all;
    }

  private:
    std::mutex mutex_;
    std::condition_variable logged_;
    std::vector<std::string> lines_;
};

class SourceKeepersTest : public testing::Test {
  protected:
    // A keeper of the sources of `registry` given addresses, on the rates
    // `server` serves (in the order of `registry`).
    std::unique_ptr<RatesKeeper> Keeper(
        testing_support::LoopbackServer& server, std::vector<std::string> addresses,
        std::string historyFrom = kDay,
        std::shared_ptr<const SourceRegistry> registry = ServiceRegistry()) {
        KeeperSettings settings;
        settings.registry = std::move(registry);
        settings.addresses = std::move(addresses);
        settings.interval = std::chrono::milliseconds(200);
        settings.dataDirectory = data_.Path();
        settings.historyFrom = std::move(historyFrom);
        settings.health = health_;
        if (clock_) {
            settings.clock = clock_;
        }
        if (adjust_) {
            adjust_(settings);
        }
        RatesServer& rates = server.Server();
        return std::make_unique<RatesKeeper>(
            settings, rates.Served()->Sources(), [] { return MakeRatesFetcher(); },
            [this, &rates](std::shared_ptr<const ServedRates> fresh) {
                {
                    const std::lock_guard lock(publishedMutex_);
                    published_.push_back(fresh);
                }
                rates.Publish(std::move(fresh));
            },
            [&rates] { return rates.Served(); }, log_.Sink());
    }

    // Every snapshot the keepers published, in the order they did.
    std::vector<std::shared_ptr<const ServedRates>> Published() {
        const std::lock_guard lock(publishedMutex_);
        return published_;
    }

    // The ECB, Norges Bank and the Bank of Russia at these addresses; every
    // other source off.
    static std::vector<std::string> Addresses(const std::string& ecb, const std::string& norway,
                                              const std::string& russia) {
        std::vector<std::string> addresses(ServiceRegistry()->Count());
        addresses[testing_support::Ecb().index] = ecb;
        addresses[testing_support::NorgesBank().index] = norway;
        addresses[testing_support::BankOfRussia().index] = russia;
        return addresses;
    }

    ScratchDirectory data_;
    LogLines log_;
    std::shared_ptr<SourceHealth> health_ = std::make_shared<SourceHealth>();
    // The keepers' clock when set; the system's otherwise.
    std::function<std::chrono::system_clock::time_point()> clock_;
    // Changes the keepers' settings further when set.
    std::function<void(KeeperSettings&)> adjust_;

  private:
    std::mutex publishedMutex_;
    std::vector<std::shared_ptr<const ServedRates>> published_;
};

using testing_support::ReplacedAll;

// The recorded replies of the Central Bank of Uzbekistan (of 2026-04-01)
// and of the Monetary Authority of Macao (its newest day 2026-05-22), moved
// to kDay, the day of the other sources' fixtures.
inline std::string UzbekistanReplyOfTheDay() {
    return ReplacedAll(testing_support::FixtureText("central-bank-of-uzbekistan-2026-04-01.json"),
                       "01.04.2026", "28.05.2026");
}
inline std::string MacaoReplyOfTheDay() {
    return ReplacedAll(
        testing_support::FixtureText("monetary-authority-of-macao-2026-05-18-to-22.json"),
        "2026-05-22", kDay);
}

// Whether `holds` is true of the rates `server` serves within kPatience.
template <typename Holds>
bool WaitForServed(testing_support::LoopbackServer& server, Holds holds) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!holds(*server.Server().Served())) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The lines of the data directory's record of the rates left out that name
// `source`, in their order.
inline std::vector<std::string> RecordedOf(const ScratchDirectory& data, RatesSource source) {
    const std::string text = FileText(data.Path() / kLeftOutRecordFile);
    const std::string named = testing_support::AdapterOf(source).SavedPrefix() + ",";
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (line.starts_with(named)) {
            lines.push_back(std::move(line));
        }
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

inline double RateOf(const ServedRates& served, RatesSource source, const std::string& code,
                     const std::string& day = kDay) {
    const RateHistory* history = served.History(source);
    if (history == nullptr || !history->RatesOn(day) || !history->RatesOn(day)->contains(code)) {
        return 0;
    }
    return history->RatesOn(day)->at(code);
}

}  // namespace rates::keeper_testing
