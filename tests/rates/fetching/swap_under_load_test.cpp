// Three sources swapping their rates while requests come from several
// threads: every answer is that of one snapshot the keepers published, and no
// source's newer rates are lost to another's publication.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <set>
#include <thread>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/book/decimal_text.h"

namespace rates {
namespace {

using testing_support::FixtureText;
using testing_support::LoopbackServer;
using namespace keeper_testing;

constexpr int kVersions = 8;
constexpr int kRequestThreads = 3;

// Each source's file of one version, told apart by one rate of the day: the
// ECB's USD, Norges Bank's TWD, the Bank of Russia's EGP; all within a few
// tenths of a percent of the others, so that the cross-check takes them.
std::string EcbVersion(int version) {
    std::string file = FixtureText("eurofxref-daily.xml");
    const std::string usd = "currency='USD' rate='1.1617'";
    file.replace(file.find(usd), usd.size(),
                 "currency='USD' rate='1.16" + std::to_string(17 + version) + "'");
    return file;
}

std::string NorgesBankVersion(int version) {
    std::string file = FixtureText("norges-bank-2026-05-28.csv");
    const std::string twd = "2026-05-28,29.50";
    file.replace(file.find(twd), twd.size(), "2026-05-28,29.5" + std::to_string(version));
    return file;
}

std::string BankOfRussiaVersion(int version) {
    std::string file = FixtureText("bank-of-russia-2026-05-28.xml");
    const std::string egp = "<Value>17,5000</Value>";
    file.replace(file.find(egp), egp.size(),
                 "<Value>17,5" + std::to_string(version) + "00</Value>");
    return file;
}

struct Recognised {
    RatesSource source;
    const char* code;
    double (*perEuro)(int version);
};

const Recognised kRecognised[] = {
    {testing_support::Ecb(), "USD", [](int version) { return 1.1617 + 0.0001 * version; }},
    {testing_support::NorgesBank(), "TWD",
     [](int version) { return 10.7940 / ((29.50 + 0.01 * version) / 100); }},
    {testing_support::BankOfRussia(), "EGP",
     [](int version) { return 90.0 / ((17.5 + 0.01 * version) / 10); }},
};

// The version of `recognised`'s source in `served`, or -1 for none.
int VersionIn(const ServedRates& served, const Recognised& recognised) {
    const double rate = RateOf(served, recognised.source, recognised.code);
    for (int version = 0; version <= kVersions; ++version) {
        if (std::abs(rate / recognised.perEuro(version) - 1) < 1e-9) {
            return version;
        }
    }
    return -1;
}

// Pairs of currencies from two sources each.
constexpr std::pair<const char*, const char*> kPairs[] = {
    {"USD", "TWD"}, {"TWD", "EGP"}, {"EGP", "USD"}};

TEST_F(SourceKeepersTest, EveryAnswerIsOfOneSnapshotWhileThreeSourcesSwap) {
    testing_support::RatesSource ecb;
    testing_support::RatesSource norway;
    testing_support::RatesSource russia;
    ecb.Offer(EcbVersion(0));
    norway.Offer(NorgesBankVersion(0));
    russia.Offer(BankOfRussiaVersion(0));
    LoopbackServer server(testing_support::ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper =
        Keeper(server, Addresses(ecb.Address(), norway.Address(), russia.Address()));
    keeper->Start();
    const auto servesVersion = [&](int version) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::shared_ptr<const ServedRates> served = server.Server().Served();
            if (std::all_of(
                    std::begin(kRecognised), std::end(kRecognised),
                    [&](const Recognised& each) { return VersionIn(*served, each) == version; })) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    };
    ASSERT_TRUE(servesVersion(0)) << log_.All();

    std::atomic<bool> swapped{false};
    std::mutex answersMutex;
    std::set<std::pair<int, std::string>> answers;
    std::vector<std::thread> requesters;
    for (int thread = 0; thread < kRequestThreads; ++thread) {
        requesters.emplace_back([&, thread] {
            // The client's context is the thread's own.
            testing_support::ClientContext context;
            for (int round = thread; !swapped; ++round) {
                const int pair = round % static_cast<int>(std::size(kPairs));
                testing_support::TestConnection connection(server.Port(), context);
                connection.Send(
                    std::string("GET /microservice/currency?fromCurrency=") + kPairs[pair].first +
                    "&toCurrency=" + kPairs[pair].second +
                    "&amount=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
                const std::optional<testing_support::HttpReply> reply = connection.ReadReply();
                const std::string body = reply ? reply->body : "no reply";
                const std::lock_guard lock(answersMutex);
                answers.emplace(pair, body);
            }
        });
    }
    // All three sources take each new version at about the same time.
    for (int version = 1; version <= kVersions; ++version) {
        ecb.Offer(EcbVersion(version));
        norway.Offer(NorgesBankVersion(version));
        russia.Offer(BankOfRussiaVersion(version));
        if (!servesVersion(version)) {
            ADD_FAILURE() << "version " << version << " not served by all three\n" << log_.All();
            break;
        }
    }
    swapped = true;
    for (std::thread& requester : requesters) {
        requester.join();
    }
    keeper->Stop();

    // Each source's versions come one after the other in what was
    // published: a publication never takes back another source's newer rates.
    const std::vector<std::shared_ptr<const ServedRates>> published = Published();
    for (const Recognised& each : kRecognised) {
        SCOPED_TRACE(each.code);
        // None before the source's first file.
        int last = -1;
        for (const std::shared_ptr<const ServedRates>& served : published) {
            const int version = VersionIn(*served, each);
            EXPECT_GE(version, last);
            last = version;
        }
        EXPECT_EQ(last, kVersions);
    }
    // Every answer is the answer of one snapshot published, whole.
    std::vector<std::set<std::string>> possible(std::size(kPairs));
    for (const std::shared_ptr<const ServedRates>& served : published) {
        if (!std::all_of(std::begin(kRecognised), std::end(kRecognised),
                         [&](const Recognised& each) { return VersionIn(*served, each) >= 0; })) {
            // Published before every source's first file; no request saw it.
            continue;
        }
        for (std::size_t pair = 0; pair < std::size(kPairs); ++pair) {
            const auto [from, to] = kPairs[pair];
            possible[pair].insert(
                "\"currency\":" + FormatRate(served->BookFor(from, to).CrossRate(from, to)) + ",");
        }
    }
    ASSERT_FALSE(answers.empty());
    for (const auto& [pair, body] : answers) {
        const std::size_t at = body.find("\"currency\":");
        ASSERT_NE(at, std::string::npos) << body;
        const std::string rate = body.substr(at, body.find(',', at) + 1 - at);
        EXPECT_TRUE(possible[pair].contains(rate)) << body;
    }
}

}  // namespace
}  // namespace rates
