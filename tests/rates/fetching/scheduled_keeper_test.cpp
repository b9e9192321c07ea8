// A source with publication facts is looked at by the keeper's clock, which
// the test drives: slowly before the publication time, every few minutes
// from it until the day's file has come, then slowly again; a failure is
// retried by the backoff on the same clock. No real minute passes.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tools/rates/fetching/publication_schedule.h"
#include "tools/rates/fetching/rates_keeper.h"

namespace rates {
namespace {

using namespace std::chrono;
using testing_support::FixtureText;
using testing_support::LoopbackServer;
using testing_support::SourceManner;
using namespace keeper_testing;

// A clock the test sets, which counts how often it is read.
struct DrivenClock {
    std::atomic<sys_seconds::rep> now;
    std::atomic<long> reads{0};

    void Set(sys_seconds when) { now = when.time_since_epoch().count(); }
    system_clock::time_point Read() {
        ++reads;
        return sys_seconds(seconds(now.load()));
    }
    // Until the keeper has read the clock `times` more: it reads it at
    // least once each piece of its wait, so it is waiting again after a
    // look that came before.
    void WaitForReads(long times) const {
        const long until = reads + times;
        const auto deadline = steady_clock::now() + kPatience;
        while (reads < until && steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(1));
        }
    }
};

// 2026-05-28 is a Thursday in summer: the ECB's 16:00 CEST is 14:00 UTC.
sys_seconds On28th(hours hour, minutes minute = minutes(0), seconds second = seconds(0)) {
    return sys_days(2026y / May / 28) + hour + minute + second;
}

TEST_F(SourceKeepersTest, ASourceWithPublicationFactsIsLookedAtByTheClockItsFactsGive) {
    const auto clock = std::make_shared<DrivenClock>();
    clock->Set(On28th(hours(10)));
    clock_ = [clock] { return clock->Read(); };
    adjust_ = [](KeeperSettings& settings) {
        settings.publications.resize(settings.registry->Count());
        settings.publications[testing_support::Ecb().index] =
            testing_support::FactsOf(testing_support::Ecb()).publishes;
        // Neither the looks nor the backoff go by the refresh interval.
        settings.interval = kDefaultRefreshInterval;
        settings.clockRecheck = milliseconds(5);
    };
    std::string yesterday = FixtureText("eurofxref-daily.xml");
    yesterday.replace(yesterday.find("2026-05-28"), 10, "2026-05-27");
    testing_support::RatesSource ecb;
    ecb.Offer(yesterday);
    LoopbackServer server(testing_support::ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, Addresses(ecb.Address(), "", ""));

    // Sets the clock and says how many looks there were by the time the
    // keeper waits again; `looks` when one more is awaited.
    const auto lookedAt = [&](sys_seconds when, std::size_t looks = 0) {
        clock->Set(when);
        if (looks != 0) {
            ecb.WaitForRequests(looks);
        }
        clock->WaitForReads(20);
        return ecb.Targets().size();
    };
    keeper->Start();
    EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), "ecb 2026-05-27", kPatience));
    EXPECT_EQ(lookedAt(On28th(hours(10))), 1U);
    // Slowly until the publication: three hours later.
    EXPECT_EQ(lookedAt(On28th(hours(12), minutes(59))), 1U);
    EXPECT_EQ(lookedAt(On28th(hours(13)), 2), 2U);
    EXPECT_EQ(lookedAt(On28th(hours(13), minutes(59))), 2U);
    // At the publication time, and every three minutes until the day comes.
    EXPECT_EQ(lookedAt(On28th(hours(14)), 3), 3U);
    ecb.Offer(FixtureText("eurofxref-daily.xml"));
    EXPECT_EQ(lookedAt(On28th(hours(14), minutes(2))), 3U);
    EXPECT_EQ(lookedAt(On28th(hours(14), minutes(3)), 4), 4U);
    EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), "ecb 2026-05-28", kPatience))
        << log_.All();
    // Then slowly again.
    EXPECT_EQ(lookedAt(On28th(hours(14), minutes(30))), 4U);
    EXPECT_EQ(lookedAt(On28th(hours(17), minutes(2))), 4U);
    // A failure is tried again after kFirstRetry by the same clock.
    ecb.Offer("", SourceManner::Missing);
    EXPECT_EQ(lookedAt(On28th(hours(17), minutes(3)), 5), 5U);
    EXPECT_TRUE(log_.WaitFor("next try in 30 s")) << log_.All();
    EXPECT_EQ(lookedAt(On28th(hours(17), minutes(3), seconds(29))), 5U);
    EXPECT_EQ(lookedAt(On28th(hours(17), minutes(3), seconds(30)), 6), 6U);
    keeper->Stop();
}

}  // namespace
}  // namespace rates
