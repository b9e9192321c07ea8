// The three official sources kept at once: each taken on its own, one that
// is down or silent holding up no other, a file far from the other sources'
// rates refused while the last good rates serve, and the history a source
// lacks filled from a scripted peer.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tools/rates/fetching/cross_check.h"
#include "tools/rates/fetching/history_fill.h"
#include "tools/rates/fetching/rates_keeper.h"
#include "tools/rates/sources/source_files.h"

namespace rates {
namespace {

using testing_support::FixtureText;
using testing_support::LoopbackServer;
using testing_support::SourceManner;
using namespace keeper_testing;

std::shared_ptr<const RateHistory> PerEuro(std::vector<DailyRates> days) {
    auto history = std::make_shared<RateHistory>();
    history->Add(days);
    return history;
}

TEST(CrossCheckTest, RefusesWhatIsMoreThanFivePercentFromAnotherOfficialSource) {
    SourceHistories others;
    others[IndexOf(RatesSource::Ecb)] =
        PerEuro({{"2026-05-20", {{"USD", 1.16}, {"JPY", 185}}}, {kDay, {{"USD", 1.1617}}}});
    // The snapshots take no part, however far off.
    others[IndexOf(RatesSource::Snapshots)] = PerEuro({{kDay, {{"USD", 50.0}}}});
    struct Case {
        const char* name;
        std::vector<DailyRates> file;
        // The currency refused, or "" for none.
        const char* refused;
    };
    const Case cases[] = {
        {"the same day, 4.9 % apart", {{kDay, {{"USD", 1.1617 * 1.049}}}}, ""},
        {"the same day, 5.1 % apart", {{kDay, {{"USD", 1.1617 * 1.051}}}}, "USD"},
        {"a unit multiplier read wrongly", {{kDay, {{"USD", 116.17}}}}, "USD"},
        {"a decimal comma taken for a separator", {{kDay, {{"USD", 11617.0}}}}, "USD"},
        // JPY's nearest earlier day is 2026-05-20, within seven days.
        {"the nearest earlier day", {{"2026-05-27", {{"JPY", 200.0}}}}, "JPY"},
        {"eight days after the other's: nothing to compare", {{kDay, {{"JPY", 200.0}}}}, ""},
        {"no other source has it", {{kDay, {{"TWD", 1.0}}}}, ""},
        {"outside the catalogue", {{kDay, {{"USD", 1.1617}, {"ZAR", 1.0}}}}, ""},
        {"one bad day among many agreeing",
         {{"2026-05-21", {{"USD", 1.16}}}, {"2026-05-22", {{"USD", 1.16}}}, {kDay, {{"USD", 2.0}}}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const RateHistory> file = PerEuro(c.file);
        const std::optional<SourceDisagreement> found =
            CrossCheck(RatesSource::NorgesBank, *file, DaysOf(*file), others);
        EXPECT_EQ(found ? found->currency : "", c.refused);
    }
    // A source is not checked against itself.
    const std::shared_ptr<const RateHistory> own = PerEuro({{kDay, {{"USD", 116.17}}}});
    EXPECT_FALSE(CrossCheck(RatesSource::Ecb, *own, DaysOf(*own), others));
    const std::optional<SourceDisagreement> found =
        CrossCheck(RatesSource::NorgesBank, *own, DaysOf(*own), others);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Describe(RatesSource::NorgesBank),
              "norges-bank's USD 116.17 per euro on 2026-05-28, ecb's 1.1617 of 2026-05-28");
}

TEST(HistoryFillTest, FillsWhatTheDataDirectoryLacksInPiecesOfAYear) {
    const auto daily = [](const char* day) { return SavedFile{{}, {}, day, day, false}; };
    const auto piece = [](const char* series, const char* from, const char* to) {
        return SavedFile{{}, series, from, to, true};
    };
    struct Case {
        const char* name;
        RatesSource source;
        std::vector<SavedFile> covered;
        std::vector<HistoryPiece> lacking;
    };
    const Case cases[] = {
        {"first contact",
         RatesSource::NorgesBank,
         {daily("2001-03-05")},
         {{"", "1999-01-04", "1999-12-31"},
          {"", "2000-01-01", "2000-12-31"},
          {"", "2001-01-01", "2001-03-04"}}},
        {"all there",
         RatesSource::NorgesBank,
         {piece("", "1999-01-04", "2001-03-01"), daily("2001-03-05")},
         {}},
        {"a gap of eight days",
         RatesSource::NorgesBank,
         {piece("", "1999-01-04", "2001-02-20"), daily("2001-03-05")},
         {{"", "2001-02-21", "2001-03-04"}}},
        {"each series of its own",
         RatesSource::BankOfRussia,
         {piece("eur", "1999-01-04", "1999-12-31"), piece("vnd", "1999-01-04", "1999-12-20"),
          daily("2000-01-03")},
         {{"egp", "1999-01-04", "1999-12-31"},
          {"egp", "2000-01-01", "2000-01-02"},
          {"vnd", "1999-12-21", "1999-12-31"},
          {"vnd", "2000-01-01", "2000-01-02"}}},
        {"the ECB has no fill", RatesSource::Ecb, {daily("2001-03-05")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LackingPieces(c.source, c.covered, "1999-01-04", c.covered.back().to), c.lacking);
    }
}

TEST_F(SourceKeepersTest, TakesEachSourceAndConvertsAsItsFileSays) {
    testing_support::RatesSource ecb;
    testing_support::RatesSource norway;
    testing_support::RatesSource russia;
    ecb.Offer(FixtureText("eurofxref-daily.xml"));
    norway.Offer(FixtureText("norges-bank-2026-05-28.csv"));
    russia.Offer(FixtureText("bank-of-russia-2026-05-28.xml"));
    LoopbackServer server(testing_support::ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper = Keeper(
        server,
        Addresses(ecb.Address(), norway.Root() + "/nb", russia.Root() + "/scripts/XML_daily.asp"));
    keeper->Start();
    for (const char* line :
         {"ecb 2026-05-28", "norges-bank 2026-05-28", "bank-of-russia 2026-05-28"}) {
        EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), line, kPatience))
            << line << "\n"
            << log_.All();
    }
    const std::shared_ptr<const ServedRates> served = server.Server().Served();
    // Units per euro through each source's own euro quote of the day.
    EXPECT_DOUBLE_EQ(RateOf(*served, RatesSource::NorgesBank, "TWD"), 10.7940 / (29.50 / 100));
    EXPECT_DOUBLE_EQ(RateOf(*served, RatesSource::NorgesBank, "PKR"), 10.7940 / (3.30 / 100));
    EXPECT_DOUBLE_EQ(RateOf(*served, RatesSource::BankOfRussia, "RUB"), 90.0);
    EXPECT_DOUBLE_EQ(RateOf(*served, RatesSource::BankOfRussia, "EGP"), 90.0 / (17.5 / 10));
    const RateBook& book = served->BookFor("TWD", "RUB");
    EXPECT_EQ(book.SourceOf("TWD"), RatesSource::NorgesBank);
    EXPECT_EQ(book.SourceOf("RUB"), RatesSource::BankOfRussia);
    EXPECT_EQ(book.SourceOf("USD"), RatesSource::Ecb);
    // The daily addresses as each source wants them asked.
    const std::vector<std::string> asked = norway.Targets();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked[0].starts_with("/nb?format=csvdata&startPeriod=")) << asked[0];
    EXPECT_NE(asked[0].find("&endPeriod="), std::string::npos);
    EXPECT_TRUE(russia.Targets()[0].starts_with("/scripts/XML_daily.asp?date_req="));
    keeper->Stop();
    const std::vector<std::string> files = data_.FileNames();
    for (const char* name : {"bank-of-russia-2026-05-28.xml", "bank-of-russia-validators.txt",
                             "eurofxref-2026-05-28.xml", "norges-bank-2026-05-28.csv",
                             "norges-bank-validators.txt", "source-validators.txt"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
}

TEST_F(SourceKeepersTest, ASourceThatIsDownHoldsUpNoOther) {
    for (const SourceManner manner : {SourceManner::Silent, SourceManner::Missing}) {
        SCOPED_TRACE(static_cast<int>(manner));
        testing_support::RatesSource ecb;
        testing_support::RatesSource norway;
        testing_support::RatesSource russia;
        ecb.Offer(FixtureText("eurofxref-daily.xml"));
        norway.Offer(FixtureText("norges-bank-2026-05-28.csv"));
        russia.Offer("", manner);
        LoopbackServer server(testing_support::ShippedRates());
        const std::unique_ptr<RatesKeeper> keeper =
            Keeper(server, Addresses(ecb.Address(), norway.Address(), russia.Address()));
        keeper->Start();
        EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), "ecb 2026-05-28", kPatience));
        EXPECT_TRUE(
            testing_support::WaitForHealthLine(server.Port(), "norges-bank 2026-05-28", kPatience));
        if (manner == SourceManner::Missing) {
            EXPECT_TRUE(testing_support::WaitForHealthLine(
                server.Port(), "bank-of-russia none last failure: cannot fetch " + russia.Root(),
                kPatience))
                << testing_support::Get(server.Port(), "/healthz").body;
        }
        keeper->Stop();
    }
}

// A unit multiplier read wrongly (USD per 100 taken as per 1) and a decimal
// comma lost (77,4727 as 774727): refused whole, with one line naming the
// source, the currency and both figures; the last good rates stay; the
// source is asked again, and a good file is then taken.
TEST_F(SourceKeepersTest, RefusesAFileFarFromTheOtherSourcesAndTriesAgain) {
    struct Case {
        RatesSource source;
        std::string fixture;
        std::string wrong;
        std::string right;
        const char* logged;
    };
    const Case cases[] = {
        {RatesSource::NorgesBank, "norges-bank-2026-05-28.csv", "B,USD,NOK,SP,4,false,2,",
         "B,USD,NOK,SP,4,false,0,",
         "norges-bank's USD 116.17 per euro on 2026-05-28, ecb's 1.1617"},
        {RatesSource::BankOfRussia, "bank-of-russia-2026-05-28.xml", "<Value>774727</Value>",
         "<Value>77,4727</Value>", "bank-of-russia's USD 0.000116170"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string faulty = FixtureText(c.fixture);
        faulty.replace(faulty.find(c.right), c.right.size(), c.wrong);
        testing_support::RatesSource source;
        source.Offer(faulty);
        const std::shared_ptr<const ServedRates> before =
            testing_support::ShippedRates({"eurofxref-daily.xml"});
        LoopbackServer server(before);
        std::array<std::string, kRatesSourceCount> addresses{};
        addresses[IndexOf(c.source)] = source.Address();
        const std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses);
        keeper->Start();
        EXPECT_TRUE(log_.WaitFor("refused " + source.Root())) << log_.All();
        EXPECT_TRUE(log_.WaitFor("more than 5 % apart; still serving 2026-05-28")) << log_.All();
        EXPECT_EQ(source.WaitForRequests(2).size(), 2u);
        EXPECT_EQ(server.Server().Served(), before);
        source.Offer(FixtureText(c.fixture));
        const std::string line = std::string(FactsOf(c.source).name) + " 2026-05-28";
        EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), line, kPatience))
            << log_.All();
        keeper->Stop();
    }
}

}  // namespace
}  // namespace rates
