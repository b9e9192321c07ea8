#include "tests/rates/loopback_server.h"

#include <chrono>

namespace rates::testing_support {

RateBook ShippedBook() {
    RateHistory history;
    LoadRatesFile(VANTELLE_RATES_SHIPPED_FILE, history);
    return MakeRateBook(history, std::nullopt);
}

RateBook HistoryBook(const std::string& date) {
    RateHistory history;
    LoadRatesFile(std::string(VANTELLE_SHARED_DATA_DIR) + "/eurofxref-hist.csv", history);
    return MakeRateBook(history, date);
}

LoopbackServer::LoopbackServer(RateBook book, std::string latestVersion)
    : server_(std::move(book), std::move(latestVersion), [this](std::string_view line) {
          {
              const std::lock_guard lock(logMutex_);
              log_.emplace_back(line);
          }
          logged_.notify_all();
      }) {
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

}  // namespace rates::testing_support
