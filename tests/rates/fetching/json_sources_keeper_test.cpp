// The Central Bank of Uzbekistan and the Monetary Authority of Macao kept
// from loopback copies of their recorded replies: each asked at its own
// addresses, saved under its own names, turned into units per euro through
// its own euro quote, answering at its place in the order and named on
// /healthz and /sources; the bank's history filled a day at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/service_sources.h"

namespace rates::keeper_testing {
namespace {

using testing_support::FixtureText;

constexpr const char* kUzbekPath = "/en/arkhiv-kursov-valyut/json/";
constexpr const char* kMacaoPath = "/api/v1.0/cms/financial_info";

TEST_F(SourceKeepersTest, TakesTheUzbekAndTheMacaoRepliesAndNamesBothSources) {
    testing_support::RatesSource ecb;
    testing_support::RatesSource uzbekistan;
    testing_support::RatesSource macao;
    ecb.Offer(FixtureText("eurofxref-daily.xml"));
    uzbekistan.Offer(UzbekistanReplyOfTheDay());
    macao.Offer(MacaoReplyOfTheDay());
    testing_support::LoopbackServer server(testing_support::ShippedRates());
    std::vector<std::string> addresses(ServiceRegistry()->Count());
    addresses[testing_support::Ecb().index] = ecb.Address();
    addresses[testing_support::CentralBankOfUzbekistan().index] = uzbekistan.Root() + kUzbekPath;
    addresses[testing_support::MonetaryAuthorityOfMacao().index] = macao.Root() + kMacaoPath;
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses);
    keeper->Start();
    for (const char* line : {"ecb 2026-05-28", "central-bank-of-uzbekistan 2026-05-28\n",
                             "monetary-authority-of-macao 2026-05-28\n"}) {
        EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), line, kPatience))
            << line << "\n"
            << log_.All();
    }

    const std::shared_ptr<const ServedRates> served = server.Server().Served();
    // Units per euro through each source's own euro quote of the day; the
    // quote currency itself is that quote.
    const RatesSource uzbek = testing_support::CentralBankOfUzbekistan();
    const RatesSource macanese = testing_support::MonetaryAuthorityOfMacao();
    EXPECT_DOUBLE_EQ(RateOf(*served, uzbek, "RUB"), 13984.32 / 149.97);
    EXPECT_DOUBLE_EQ(RateOf(*served, uzbek, "VND"), 13984.32 / (4.63 / 10));
    EXPECT_DOUBLE_EQ(RateOf(*served, macanese, "MOP"), 9.3731);
    EXPECT_DOUBLE_EQ(RateOf(*served, macanese, "TWD"), 9.3731 / 0.2556);
    EXPECT_DOUBLE_EQ(RateOf(*served, macanese, "KRW"), 9.3731 / (0.5400 / 100));
    // With neither Norges Bank nor the Bank of Russia, the currencies only
    // they had answer from these two.
    const RateBook& book = served->BookFor("TWD", "RUB");
    EXPECT_EQ(book.SourceOf("TWD"), macanese);
    EXPECT_EQ(book.SourceOf("RUB"), uzbek);
    EXPECT_EQ(book.SourceOf("EGP"), uzbek);
    EXPECT_EQ(book.SourceOf("PKR"), uzbek);
    EXPECT_EQ(book.SourceOf("USD"), testing_support::Ecb());

    // The daily file of each: the bank's as given, the last two weeks of the
    // authority's.
    EXPECT_EQ(uzbekistan.Targets().at(0), kUzbekPath);
    const std::string asked = macao.Targets().at(0);
    EXPECT_TRUE(asked.starts_with(std::string(kMacaoPath) + "?Begin=")) << asked;
    EXPECT_TRUE(asked.ends_with("&QueryType=1")) << asked;
    EXPECT_NE(asked.find("&End="), std::string::npos) << asked;

    const std::string sources = testing_support::Get(server.Port(), "/sources").body;
    for (const char* named :
         {R"({"name":"central-bank-of-uzbekistan","publisher":"Central Bank of the Republic of )"
          R"(Uzbekistan",)",
          R"({"name":"monetary-authority-of-macao","publisher":"Monetary Authority of Macao",)"}) {
        const std::size_t at = sources.find(named);
        ASSERT_NE(at, std::string::npos) << sources;
        EXPECT_NE(sources.find(R"("newestDay":"2026-05-28")", at), std::string::npos) << sources;
    }
    keeper->Stop();
    const std::vector<std::string> files = data_.FileNames();
    for (const char* name : {"central-bank-of-uzbekistan-2026-05-28.json",
                             "monetary-authority-of-macao-2026-05-28.json"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
}

// Asked from 2026-05-18, the bank's daily file of 2026-05-28 leaves ten days
// to fill: one request for each, every day saved as a piece of its own.
TEST_F(SourceKeepersTest, FillsTheUzbekHistoryADayARequest) {
    testing_support::RatesSource uzbekistan;
    uzbekistan.Offer(UzbekistanReplyOfTheDay());
    std::vector<std::string> days;
    for (int day = 18; day <= 27; ++day) {
        days.push_back("2026-05-" + std::to_string(day));
        const std::string& iso = days.back();
        uzbekistan.OfferAt(
            std::string(kUzbekPath) + "all/" + iso + "/",
            ReplacedAll(UzbekistanReplyOfTheDay(), "28.05.2026", iso.substr(8, 2) + ".05.2026"));
    }
    testing_support::LoopbackServer server(testing_support::ShippedRates());
    std::vector<std::string> addresses(ServiceRegistry()->Count());
    const RatesSource uzbek = testing_support::CentralBankOfUzbekistan();
    addresses[uzbek.index] = uzbekistan.Root() + kUzbekPath;
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses, "2026-05-18");
    keeper->Start();
    EXPECT_TRUE(WaitForServed(server, [&](const ServedRates& served) {
        return std::all_of(days.begin(), days.end(), [&](const std::string& day) {
            return RateOf(served, uzbek, "RUB", day) > 0;
        });
    })) << log_.All();
    keeper->Stop();
    const std::vector<std::string> files = data_.FileNames();
    for (const std::string& day : days) {
        EXPECT_TRUE(uzbekistan.WaitForTarget(std::string(kUzbekPath) + "all/" + day + "/"));
        const std::string piece = "central-bank-of-uzbekistan-" + day + "-" + day + ".json";
        EXPECT_NE(std::find(files.begin(), files.end(), piece), files.end()) << piece;
    }
}

}  // namespace
}  // namespace rates::keeper_testing
