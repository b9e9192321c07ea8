// Test support: the rates service in this process on a free loopback port,
// and rate books of the history the service ships.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/rates/book/rate_book.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/server/rates_server.h"

namespace rates::testing_support {

// The shipped history (tools/rates/data/eurofxref-hist.csv.gz), read once
// per test program.
const RateHistory& ShippedHistory();
// The book of its newest day, 2026-02-20.
RateBook ShippedBook();
// The book of `date` in it.
RateBook HistoryBook(const std::string& date);
// A copy of it, with the days of `files` of the fixtures added, served from
// its newest day.
std::shared_ptr<const ServedRates> ShippedRates(const std::vector<std::string>& files = {});

class LoopbackServer {
  public:
    explicit LoopbackServer(RateBook book, std::string latestVersion = "1.01.20150422",
                            ServerSettings settings = {});
    explicit LoopbackServer(std::shared_ptr<const ServedRates> rates, ServerSettings settings = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    RatesServer& Server() { return server_; }
    // "127.0.0.1:PORT", as the tool's host setting would name it.
    std::u16string Host() const;
    // The access lines so far, once there are `count` of them or 5 s have
    // passed: a line is written just after the reply it is about.
    std::vector<std::string> WaitForLogLines(size_t count) const;
    // Once `count` connections are open, or 10 s have passed: the number
    // open then.
    size_t WaitForOpenConnections(size_t count) const;

  private:
    void Begin();
    void Take(std::string_view line);

    mutable std::mutex logMutex_;
    mutable std::condition_variable logged_;
    std::vector<std::string> log_;
    RatesServer server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace rates::testing_support
