// The official sources kept at once: each taken on its own, one that
// is down or silent holding up no other, a day or a row far from the other
// sources' rates left out while the rest is served, and the history a
// source lacks filled from a scripted peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/norges_bank_replies.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/fetching/history_fill.h"
#include "tools/rates/fetching/rates_keeper.h"
#include "tools/rates/sources/source_files.h"

namespace rates {
namespace {

using testing_support::FixtureText;
using testing_support::LoopbackServer;
using testing_support::SourceManner;
using namespace keeper_testing;

// The sources a refused rate was compared with, "ecb,bank-of-russia".
std::string ComparedSources(const RefusedRate& refusal) {
    std::string names;
    for (const ComparedRate& compared : refusal.compared) {
        if (!names.empty()) {
            names += ',';
        }
        names += testing_support::FactsOf(compared.source).name;
    }
    return names;
}

TEST(HistoryFillTest, FillsWhatTheDataDirectoryLacksInPiecesOfAYearOrLess) {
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
         testing_support::NorgesBank(),
         {daily("2001-03-05")},
         {{"", "1999-01-04", "1999-12-31"},
          {"", "2000-01-01", "2000-12-31"},
          {"", "2001-01-01", "2001-03-04"}}},
        {"all there",
         testing_support::NorgesBank(),
         {piece("", "1999-01-04", "2001-03-01"), daily("2001-03-05")},
         {}},
        {"a gap of eight days",
         testing_support::NorgesBank(),
         {piece("", "1999-01-04", "2001-02-20"), daily("2001-03-05")},
         {{"", "2001-02-21", "2001-03-04"}}},
        {"each series of its own",
         testing_support::BankOfRussia(),
         {piece("eur", "1999-01-04", "1999-12-31"), piece("vnd", "1999-01-04", "1999-12-20"),
          daily("2000-01-03")},
         {{"egp", "1999-01-04", "1999-12-31"},
          {"egp", "2000-01-01", "2000-01-02"},
          {"vnd", "1999-12-21", "1999-12-31"},
          {"vnd", "2000-01-01", "2000-01-02"}}},
        {"the ECB has no fill", testing_support::Ecb(), {daily("2001-03-05")}, {}},
        {"a day a piece",
         testing_support::CentralBankOfUzbekistan(),
         {piece("", "1999-01-04", "2000-12-27"), daily("2001-01-06")},
         {{"", "2000-12-28", "2000-12-28"},
          {"", "2000-12-29", "2000-12-29"},
          {"", "2000-12-30", "2000-12-30"},
          {"", "2000-12-31", "2000-12-31"},
          {"", "2001-01-01", "2001-01-01"},
          {"", "2001-01-02", "2001-01-02"},
          {"", "2001-01-03", "2001-01-03"},
          {"", "2001-01-04", "2001-01-04"},
          {"", "2001-01-05", "2001-01-05"}}},
        {"ninety days a piece, within a year",
         testing_support::MonetaryAuthorityOfMacao(),
         {daily("1999-07-01")},
         {{"", "1999-01-04", "1999-04-03"}, {"", "1999-04-04", "1999-06-30"}}},
        {"ninety days a piece, cut at the year's end",
         testing_support::MonetaryAuthorityOfMacao(),
         {piece("", "1999-01-04", "1999-11-30"), daily("2000-03-10")},
         {{"", "1999-12-01", "1999-12-31"}, {"", "2000-01-01", "2000-03-09"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RatesSourceAdapter& adapter = testing_support::AdapterOf(c.source);
        EXPECT_EQ(LackingPieces(adapter.HistorySeries(), c.covered, "1999-01-04",
                                c.covered.back().to, adapter.MaxPieceDays()),
                  c.lacking);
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
    EXPECT_DOUBLE_EQ(RateOf(*served, testing_support::NorgesBank(), "TWD"),
                     10.7940 / (29.50 / 100));
    EXPECT_DOUBLE_EQ(RateOf(*served, testing_support::NorgesBank(), "PKR"), 10.7940 / (3.30 / 100));
    EXPECT_DOUBLE_EQ(RateOf(*served, testing_support::BankOfRussia(), "RUB"), 90.0);
    EXPECT_DOUBLE_EQ(RateOf(*served, testing_support::BankOfRussia(), "EGP"), 90.0 / (17.5 / 10));
    const RateBook& book = served->BookFor("TWD", "RUB");
    EXPECT_EQ(book.SourceOf("TWD"), testing_support::NorgesBank());
    EXPECT_EQ(book.SourceOf("RUB"), testing_support::BankOfRussia());
    EXPECT_EQ(book.SourceOf("USD"), testing_support::Ecb());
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
// comma lost (77,4727 as 774727): the row is left out, with one line naming
// the source, the day, the currency and both figures; the day's other rates
// are served, the file is saved whole after the record of that figure, the
// source is asked with the file's validators, and a good file is taken later.
TEST_F(SourceKeepersTest, LeavesOutARowFarFromTheOtherSourcesAndServesTheRest) {
    struct Case {
        RatesSource source;
        // The recorded reply, of kDay.
        std::string reply;
        std::string wrong;
        std::string right;
        const char* logged;
        // A rate of the same day that is served all the same.
        const char* kept;
    };
    const Case cases[] = {
        {testing_support::NorgesBank(), FixtureText("norges-bank-2026-05-28.csv"),
         "B,USD,NOK,SP,4,false,2,", "B,USD,NOK,SP,4,false,0,",
         "left out norges-bank's USD 116.171 per euro on 2026-05-28, ecb's 1.1617 of 2026-05-28: "
         "more than 3 times apart from ",
         "JPY"},
        {testing_support::BankOfRussia(), FixtureText("bank-of-russia-2026-05-28.xml"),
         "<Value>774727</Value>", "<Value>77,4727</Value>",
         "left out bank-of-russia's USD 0.00011617 per euro on 2026-05-28, ecb's 1.1617", "CNY"},
        // The decimal point moved two places in the dollar's row.
        {testing_support::CentralBankOfUzbekistan(), UzbekistanReplyOfTheDay(),
         R"("Rate":"121.9421")", R"("Rate":"12194.21")",
         "left out central-bank-of-uzbekistan's USD 114.", "JPY"},
        {testing_support::MonetaryAuthorityOfMacao(), MacaoReplyOfTheDay(),
         R"("usdMean":"0.080705","usdMeanValue":0.080705)",
         R"("usdMean":"8.0705","usdMeanValue":8.07050000)",
         "left out monetary-authority-of-macao's USD 116.", "JPY"},
    };
    for (const Case& c : cases) {
        const std::string name(testing_support::FactsOf(c.source).name);
        SCOPED_TRACE(name);
        std::string faulty = c.reply;
        faulty.replace(faulty.find(c.right), c.right.size(), c.wrong);
        testing_support::RatesSource source;
        source.Offer(faulty);
        LoopbackServer server(testing_support::ShippedRates({"eurofxref-daily.xml"}));
        std::vector<std::string> addresses(ServiceRegistry()->Count());
        addresses[c.source.index] = source.Address();
        const std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses);
        keeper->Start();
        EXPECT_TRUE(log_.WaitFor(c.logged)) << log_.All();
        // Asked again with its ETag: the source has nothing new.
        const std::vector<std::string> conditions = source.WaitForRequests(2);
        ASSERT_EQ(conditions.size(), 2u);
        EXPECT_FALSE(conditions[1].empty());
        const std::optional<RefusedRate> refusal = health_->LastRefusal(c.source);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->day + " " + refusal->currency, "2026-05-28 USD");
        EXPECT_FALSE(refusal->wholeDay);
        EXPECT_EQ(ComparedSources(*refusal), "ecb");
        const std::shared_ptr<const ServedRates> served = server.Server().Served();
        EXPECT_EQ(RateOf(*served, c.source, "USD"), 0);
        EXPECT_GT(RateOf(*served, c.source, c.kept), 0);
        const std::vector<std::filesystem::path> saved =
            rates::testing_support::SavedRatesFiles(data_.Path(), c.source);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(FileText(saved[0]), faulty);
        const std::vector<std::string> recorded = RecordedOf(data_, c.source);
        ASSERT_EQ(recorded.size(), 1u) << FileText(data_.Path() / kLeftOutRecordFile);
        EXPECT_TRUE(recorded[0].starts_with(testing_support::AdapterOf(c.source).SavedPrefix() +
                                            ",2026-05-28,USD,"))
            << recorded[0];
        // The corrected file comes with a new ETag.
        source.Offer(c.reply);
        EXPECT_TRUE(WaitForServed(server, [&c](const ServedRates& now) {
            return RateOf(now, c.source, "USD") > 0;
        })) << log_.All();
        EXPECT_TRUE(
            testing_support::WaitForHealthLine(server.Port(), name + " 2026-05-28\n", kPatience))
            << log_.All();
        keeper->Stop();
    }
}

// A file whose only day is off by one factor throughout (its euro row 100
// times too high) brings nothing to take: refused, the rates served stay,
// and the source is asked again.
TEST_F(SourceKeepersTest, RefusesAFileWhoseOnlyDayIsLeftOutAndTriesAgain) {
    const std::string faulty =
        testing_support::WithEuroRowOf20260528Off(FixtureText("norges-bank-2026-05-28.csv"));
    testing_support::RatesSource source;
    source.Offer(faulty);
    const std::shared_ptr<const ServedRates> before =
        testing_support::ShippedRates({"eurofxref-daily.xml"});
    LoopbackServer server(before);
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, Addresses("", source.Address(), ""));
    keeper->Start();
    EXPECT_TRUE(log_.WaitFor("refused " + source.Root() +
                             "/eurofxref-daily.xml?format=csvdata&startPeriod="))
        << log_.All();
    EXPECT_TRUE(log_.WaitFor("norges-bank's whole day 2026-05-28 (its ")) << log_.All();
    EXPECT_TRUE(log_.WaitFor("more than 5 % apart; still serving 2026-05-28")) << log_.All();
    EXPECT_EQ(source.WaitForRequests(2).size(), 2u);
    EXPECT_EQ(server.Server().Served(), before);
    const std::optional<RefusedRate> refusal = health_->LastRefusal(testing_support::NorgesBank());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->day, "2026-05-28");
    EXPECT_TRUE(refusal->wholeDay);
    EXPECT_EQ(ComparedSources(*refusal), "ecb");
    source.Offer(FixtureText("norges-bank-2026-05-28.csv"));
    EXPECT_TRUE(
        testing_support::WaitForHealthLine(server.Port(), "norges-bank 2026-05-28\n", kPatience))
        << log_.All();
    keeper->Stop();
}

// Norges Bank answers the daily request with its last days. When the newest
// of them has its euro row 100 times too high, that day alone is left out:
// the others are served, and CNY to TWD answers from the day before, never
// 100 times off. The reply is saved whole, after the record of every rate
// of the day left out, and nothing is left unsaved.
TEST_F(SourceKeepersTest, ServesTheGoodDaysOfAReplyWhoseNewestDayIsOff) {
    const std::string reply =
        testing_support::WithEuroRowOf20260528Off(testing_support::NorgesBankReplyOfDays(
            {"2026-05-21", "2026-05-22", "2026-05-25", "2026-05-26", "2026-05-27", "2026-05-28"}));
    testing_support::RatesSource norway;
    norway.Offer(reply);
    LoopbackServer server(testing_support::ShippedRates({"eurofxref-daily.xml"}));
    const std::unique_ptr<RatesKeeper> keeper = Keeper(server, Addresses("", norway.Address(), ""));
    keeper->Start();
    EXPECT_TRUE(testing_support::WaitForHealthLine(
        server.Port(), "norges-bank 2026-05-27 last failure: ", kPatience))
        << log_.All();
    EXPECT_TRUE(log_.WaitFor("left out norges-bank's whole day 2026-05-28")) << log_.All();
    const std::shared_ptr<const ServedRates> served = server.Server().Served();
    EXPECT_EQ(served->History(testing_support::NorgesBank())->DayCount(), 5u);
    EXPECT_DOUBLE_EQ(RateOf(*served, testing_support::NorgesBank(), "TWD", "2026-05-27"),
                     10.7940 / (29.50 / 100));
    const double expected = 10.7940 / (29.50 / 100) / 7.8762;
    for (const char* dated : {"", "&date=2026-05-28"}) {
        SCOPED_TRACE(dated);
        const std::string body =
            testing_support::Get(server.Port(), std::string("/microservice/currency?fromCurrency="
                                                            "CNY&toCurrency=TWD&amount=1") +
                                                    dated)
                .body;
        const std::string member = "\"currency\":";
        ASSERT_NE(body.find(member), std::string::npos) << body;
        const double answered = std::stod(body.substr(body.find(member) + member.size()));
        EXPECT_NEAR(answered, expected, expected * 0.001) << body;
    }
    EXPECT_EQ(FileText(data_.Path() / "norges-bank-2026-05-28.csv"), reply);
    const std::vector<std::string> recorded = RecordedOf(data_, testing_support::NorgesBank());
    // A line for each row of the day, the fixture's lines but its header.
    const std::string oneDay = FixtureText("norges-bank-2026-05-28.csv");
    EXPECT_EQ(recorded.size(),
              static_cast<std::size_t>(std::count(oneDay.begin(), oneDay.end(), '\n')) - 1)
        << testing::PrintToString(recorded);
    for (const std::string& line : recorded) {
        EXPECT_TRUE(line.starts_with("norges-bank-,2026-05-28,")) << line;
    }
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "norges-bank-,2026-05-28,EUR,1079.4,1"),
              recorded.end())
        << testing::PrintToString(recorded);
    EXPECT_EQ(testing_support::Get(server.Port(), "/healthz").body.find("not saved yet"),
              std::string::npos);
    keeper->Stop();
}

}  // namespace
}  // namespace rates
