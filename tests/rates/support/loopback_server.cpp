#include "tests/rates/support/loopback_server.h"
#include "tools/rates/sources/rates_file.h"
#include "tools/rates/sources/source_registry.h"

#include <chrono>

namespace rates::testing_support {

const RateHistory& ShippedHistory() {
    static const RateHistory history = [] {
        RateHistory shipped;
        LoadRatesFile(VANTELLE_RATES_HISTORY, shipped);
        return shipped;
    }();
    return history;
}

RateBook ShippedBook() {
    return MakeRateBook(ShippedHistory(), std::nullopt);
}

RateBook HistoryBook(const std::string& date) {
    return MakeRateBook(ShippedHistory(), date);
}

std::shared_ptr<const ServedRates> ShippedRates(const std::vector<std::string>& files) {
    auto history = std::make_shared<RateHistory>(ShippedHistory());
    for (const std::string& file : files) {
        LoadRatesFile(std::string(VANTELLE_RATES_FIXTURES) + "/" + file, *history);
    }
    // In the service's order, so that a keeper of its sources may take them on.
    SourceHistories sources = ServiceRegistry()->NoHistories();
    sources[RatesSource{}] = std::move(history);
    return std::make_shared<const ServedRates>(std::move(sources), std::nullopt, "the test");
}

LoopbackServer::LoopbackServer(RateBook book, std::string latestVersion, ServerSettings settings)
    : server_(
          std::move(book), std::move(latestVersion), [this](std::string_view line) { Take(line); },
          settings) {
    Begin();
}

LoopbackServer::LoopbackServer(std::shared_ptr<const ServedRates> rates, ServerSettings settings)
    : server_(
          std::move(rates), "1.01.20150422", [this](std::string_view line) { Take(line); },
          settings) {
    Begin();
}

void LoopbackServer::Take(std::string_view line) {
    {
        const std::lock_guard lock(logMutex_);
        log_.emplace_back(line);
    }
    logged_.notify_all();
}

void LoopbackServer::Begin() {
    port_ = server_.Bind({"127.0.0.1", 0});
    thread_ = std::thread([this] { server_.Run(); });
}

LoopbackServer::~LoopbackServer() {
    server_.Stop();
    thread_.join();
}

std::u16string LoopbackServer::Host() const {
    const std::string host = "127.0.0.1:" + std::to_string(port_);
    return std::u16string(host.begin(), host.end());
}

std::vector<std::string> LoopbackServer::WaitForLogLines(size_t count) const {
    std::unique_lock lock(logMutex_);
    logged_.wait_for(lock, std::chrono::seconds(5), [&] { return log_.size() >= count; });
    return log_;
}

size_t LoopbackServer::WaitForOpenConnections(size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    size_t open = server_.OpenConnections();
    while (open != count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        open = server_.OpenConnections();
    }
    return open;
}

}  // namespace rates::testing_support
