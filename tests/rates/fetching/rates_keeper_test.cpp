// Rates kept current while serving: fetched from a loopback source through
// the system's fetcher, checked, saved and swapped in; refused files and a
// silent source change nothing; the validators spare the source.
#include "tools/rates/fetching/rates_keeper.h"
#include "tests/rates/support/service_sources.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/loopback_server.h"
#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/test_connection.h"
#include "tools/rates/answers/routes.h"
#include "tools/rates/fetching/saved_rates.h"

namespace rates {
namespace {

using keeper_testing::LogLines;
using testing_support::LoopbackServer;
using testing_support::RatesSource;
using testing_support::ScratchDirectory;
using testing_support::ShippedRates;
using testing_support::SourceManner;

using keeper_testing::kPatience;
constexpr std::chrono::milliseconds kQuickRefresh{200};

// The daily fixture's day, newer than the shipped history.
constexpr const char* kNewerDay = "2026-05-28";
constexpr const char* kShippedDay = "2026-02-20";

std::string Daily() {
    return testing_support::FixtureText("eurofxref-daily.xml");
}

class RatesKeeperTest : public testing::Test {
  protected:
    std::unique_ptr<RatesKeeper> Keeper(LoopbackServer& server, const std::string& source) {
        return Keeper(server, source, log_);
    }

    std::unique_ptr<RatesKeeper> Keeper(LoopbackServer& server, const std::string& source,
                                        LogLines& log) {
        KeeperSettings settings;
        settings.addresses = {source};
        settings.interval = kQuickRefresh;
        settings.dataDirectory = data_.Path();
        RatesServer& rates = server.Server();
        return std::make_unique<RatesKeeper>(
            settings, rates.Served()->Sources(), [] { return MakeRatesFetcher(); },
            [&rates](std::shared_ptr<const ServedRates> fresh) { rates.Publish(std::move(fresh)); },
            [&rates] { return rates.Served(); }, log.Sink());
    }

    ScratchDirectory data_;
    LogLines log_;
};

TEST_F(RatesKeeperTest, TakesANewerFileWhileServingAndKeepsTheHistory) {
    RatesSource source;
    source.Offer(Daily());
    LoopbackServer server(ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, source.Address());
    keeper->Start();
    EXPECT_EQ(testing_support::WaitForServedDate(server.Port(), kNewerDay, kPatience), kNewerDay)
        << log_.All();
    EXPECT_TRUE(log_.WaitFor(std::string("rates of ") + kNewerDay + " for 32 currencies from " +
                             source.Address()));
    // Dated requests still reach the days before.
    EXPECT_NE(testing_support::Get(server.Port(),
                                   "/microservice/currency?fromCurrency=CNY&toCurrency=USD&"
                                   "amount=100&date=2026-02-21")
                  .body.find(R"("date":"2026-02-20")"),
              std::string::npos);
    // Saved whole under its date, with the source's validators beside it;
    // the next look asks with the ETag and gets 304.
    EXPECT_EQ(data_.FileNames(), (std::vector<std::string>{
                                     std::string("eurofxref-") + kNewerDay + ".xml",
                                     std::string(rates::testing_support::ValidatorsFileName())}));
    std::ifstream saved(data_.Path() / (std::string("eurofxref-") + kNewerDay + ".xml"),
                        std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), Daily());
    const std::vector<std::string> conditions = source.WaitForRequests(2);
    ASSERT_GE(conditions.size(), 2u);
    EXPECT_EQ(conditions[0], "");
    EXPECT_EQ(conditions[1], "\"v1\"");
    const std::optional<SavedValidators> validators =
        rates::testing_support::LoadValidators(data_.Path());
    ASSERT_TRUE(validators);
    EXPECT_EQ(validators->date, kNewerDay);
    EXPECT_EQ(validators->validators.etag, "\"v1\"");
}

// Each bad file is refused with one line, and the set served before stays,
// as does the data directory.
TEST_F(RatesKeeperTest, RefusesBadFilesAndKeepsTheLastGoodSet) {
    std::string withoutUsd = Daily();
    withoutUsd.erase(
        withoutUsd.find("<Cube currency='USD'"),
        withoutUsd.find("<Cube currency='JPY'") - withoutUsd.find("<Cube currency='USD'"));
    std::string negative = Daily();
    negative.replace(negative.find("rate='1.1"), 9, "rate='-1.1");
    struct Case {
        const char* name;
        std::string file;
        SourceManner manner;
        // What the one line says; the cut file is refused by the fetcher
        // or by the reader, and its line names the source either way.
        const char* logged;
    };
    const Case cases[] = {
        {"not XML", "<html><body>Service unavailable</body></html>", SourceManner::Whole,
         "refused"},
        {"cut short", Daily(), SourceManner::CutShort, "http://127.0.0.1:"},
        {"older", testing_support::FixtureText("eurofxref-2026-02-20.xml"), SourceManner::Whole,
         "is older than the 2026-05-28 served"},
        {"a currency missing", withoutUsd, SourceManner::Whole, "no rate for USD on 2026-05-28"},
        {"a negative rate", negative, SourceManner::Whole, "refused"},
        {"empty", "", SourceManner::Whole, "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogLines log;
        RatesSource source;
        source.Offer(c.file, c.manner);
        const std::shared_ptr<const ServedRates> before = ShippedRates({"eurofxref-daily.xml"});
        LoopbackServer server(before);
        const std::unique_ptr<RatesKeeper> keeper = Keeper(server, source.Address(), log);
        keeper->Start();
        EXPECT_TRUE(log.WaitFor(c.logged)) << log.All();
        keeper->Stop();
        EXPECT_EQ(server.Server().Served(), before);
        EXPECT_EQ(testing_support::HealthLine(server.Port()), "ok 2026-05-28\n");
        EXPECT_TRUE(data_.FileNames().empty());
    }
}

TEST_F(RatesKeeperTest, AStopDoesNotWaitForASilentSource) {
    RatesSource source;
    source.Offer(Daily(), SourceManner::Silent);
    LoopbackServer server(ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, source.Address());
    keeper->Start();
    ASSERT_EQ(source.WaitForRequests(1).size(), 1u);
    keeper->Stop();
    EXPECT_TRUE(testing_support::HealthLine(server.Port())
                    .starts_with(std::string("ok ") + kShippedDay + "\n"))
        << testing_support::HealthLine(server.Port());
}

TEST_F(RatesKeeperTest, AnUnreachableSourceIsTriedAgainAndChangesNothing) {
    const testing_support::UnreachableSource unreachable;
    const std::string address = unreachable.Address();
    LoopbackServer server(ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, address);
    keeper->Start();
    EXPECT_TRUE(log_.WaitFor("cannot fetch " + address));
    EXPECT_TRUE(testing_support::HealthLine(server.Port())
                    .starts_with(std::string("ok ") + kShippedDay + "\n"))
        << testing_support::HealthLine(server.Port());
    keeper->Stop();
    EXPECT_TRUE(data_.FileNames().empty());
}

// Many requests in flight while two sets take turns as fast as they can be
// put in place: every answer is one set's answer, never a blend of both.
TEST(RatesSwapTest, NoRequestSeesABlend) {
    const std::shared_ptr<const ServedRates> older = ShippedRates();
    const std::shared_ptr<const ServedRates> newer = ShippedRates({"eurofxref-daily.xml"});
    const std::vector<std::string> targets = {
        "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100",
        "/microservice/currency?fromCurrency=JPY&toCurrency=GBP&amount=1000&date=2099-01-01",
        "/healthz",
    };
    // What each set answers to each target.
    std::vector<std::pair<std::string, std::string>> answers;
    for (const std::string& target : targets) {
        const auto answer = [&target](const ServedRates& rates) {
            return AnswerRequest("GET", target, rates, "1.01").body;
        };
        answers.emplace_back(answer(*older), answer(*newer));
        ASSERT_NE(answers.back().first, answers.back().second);
    }
    ServerSettings settings;
    settings.threads = 4;
    LoopbackServer server(older, settings);
    std::atomic<bool> clientsDone{false};
    std::atomic<std::size_t> swaps{0};
    std::thread swapper([&] {
        while (!clientsDone) {
            server.Server().Publish(swaps % 2 == 0 ? newer : older);
            ++swaps;
            std::this_thread::yield();
        }
    });
    // The swaps are under way before the first request.
    while (swaps < 2) {
        std::this_thread::yield();
    }
    constexpr int kClients = 8;
    constexpr int kRequestsEach = 150;
    std::vector<int> whole(kClients, 0);
    std::vector<std::array<int, 2>> seen(kClients, {0, 0});
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            testing_support::ClientContext context;
            std::unique_ptr<testing_support::TestConnection> connection;
            for (int n = 0; n < kRequestsEach; ++n) {
                // A fresh connection now and then, well within the bound.
                if (n % 50 == 0) {
                    connection =
                        std::make_unique<testing_support::TestConnection>(server.Port(), context);
                }
                const std::size_t which = static_cast<std::size_t>(n + i) % targets.size();
                if (!connection->Send(testing_support::ToolRequest(targets[which]))) {
                    return;
                }
                const std::optional<testing_support::HttpReply> reply = connection->ReadReply();
                if (!reply) {
                    return;
                }
                if (reply->body == answers[which].first) {
                    ++seen[i][0];
                    ++whole[i];
                } else if (reply->body == answers[which].second) {
                    ++seen[i][1];
                    ++whole[i];
                } else {
                    ADD_FAILURE() << targets[which] << " got " << reply->body;
                }
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    clientsDone = true;
    swapper.join();
    int seenOlder = 0;
    int seenNewer = 0;
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(whole[i], kRequestsEach);
        seenOlder += seen[i][0];
        seenNewer += seen[i][1];
    }
    EXPECT_GT(swaps.load(), 2u);
    EXPECT_GT(seenOlder, 0);
    EXPECT_GT(seenNewer, 0);
}

}  // namespace
}  // namespace rates
