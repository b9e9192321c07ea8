// The history a source lacks, filled from a scripted peer into a fresh data
// directory: each piece asked for by its own address, saved, and served to
// dated requests; a piece that fails is asked again on its own while the
// daily file is taken.
#include <gtest/gtest.h>

#include <thread>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/book/decimal_text.h"

namespace rates {
namespace {

using testing_support::FixtureText;
using testing_support::LoopbackServer;
using testing_support::SourceManner;
using namespace keeper_testing;

// The "currency" member of a conversion's answer.
std::string RateIn(const std::string& body) {
    const std::string member = "\"currency\":";
    const std::size_t at = body.find(member);
    if (at == std::string::npos) {
        return body;
    }
    const std::size_t begin = at + member.size();
    return body.substr(begin, body.find(',', begin) - begin);
}

std::string DatedRate(int port, const std::string& to, const std::string& date) {
    return RateIn(testing_support::Get(port, "/microservice/currency?fromCurrency=EUR&toCurrency=" +
                                                 to + "&amount=1&date=" + date)
                      .body);
}

TEST_F(SourceKeepersTest, FillsTheHistoryEachSourceLacksPieceByPiece) {
    testing_support::RatesSource norway;
    testing_support::RatesSource russia;
    norway.Offer(FixtureText("norges-bank-2026-05-28.csv"));
    russia.Offer(FixtureText("bank-of-russia-2026-05-28.xml"));
    // From 2026-03-01 to the day before each source's daily file: one piece
    // of Norges Bank's series of every currency, one of each Russian series.
    norway.OfferAt("/nb?format=csvdata&startPeriod=2026-03-01&endPeriod=2026-05-27",
                   FixtureText("norges-bank-2026-03-16-to-24.csv"));
    const auto russianPiece = [](const std::string& id) {
        return "/scripts/XML_dynamic.asp?date_req1=01/03/2026&date_req2=27/05/2026&VAL_NM_RQ=" + id;
    };
    for (const char* id : {"R01239", "R01150"}) {
        russia.OfferAt(russianPiece(id), FixtureText("bank-of-russia-dynamic-" + std::string(id) +
                                                     "-2026-03-01-to-05.xml"));
    }
    // EGP's series is not there at first.
    russia.OfferAt(russianPiece("R01240"), "", SourceManner::Missing);
    LoopbackServer server(testing_support::ShippedRates());
    const std::unique_ptr<RatesKeeper> keeper = Keeper(
        server, Addresses("", norway.Root() + "/nb", russia.Root() + "/scripts/XML_daily.asp"),
        "2026-03-01");
    keeper->Start();

    // The daily file is taken while the failing piece is asked again.
    EXPECT_TRUE(russia.WaitForTarget(russianPiece("R01240"), 3)) << log_.All();
    EXPECT_TRUE(testing_support::WaitForHealthLine(
        server.Port(),
        "bank-of-russia 2026-05-28 last failure: cannot fetch " + russia.Root() +
            russianPiece("R01240") + ": HTTP status 404",
        kPatience))
        << testing_support::Get(server.Port(), "/healthz").body;
    EXPECT_TRUE(
        testing_support::WaitForHealthLine(server.Port(), "norges-bank 2026-05-28", kPatience));
    // The pieces after it are not held up.
    EXPECT_TRUE(WaitForServed(server, [](const ServedRates& served) {
        return RateOf(served, testing_support::BankOfRussia(), "VND", "2026-03-04") > 0;
    })) << log_.All();

    russia.OfferAt(russianPiece("R01240"),
                   FixtureText("bank-of-russia-dynamic-R01240-2026-03-01-to-05.xml"));
    EXPECT_TRUE(WaitForServed(server, [](const ServedRates& served) {
        return RateOf(served, testing_support::BankOfRussia(), "EGP", "2026-03-04") > 0;
    })) << log_.All();
    EXPECT_TRUE(testing_support::WaitForHealthLine(server.Port(), "bank-of-russia 2026-05-28\n",
                                                   kPatience));

    // Dated requests answer the days of the pieces from them, each source's
    // rates through its own euro quote of the day.
    struct Case {
        const char* currency;
        const char* date;
        double perEuro;
    };
    const Case cases[] = {
        {"TWD", "2026-03-20", 11.029 / (29.836 / 100)},
        {"PKR", "2026-03-20", 11.029 / (3.419 / 100)},
        {"VND", "2026-03-20", 11.029 / (0.0363 / 100)},
        {"RUB", "2026-03-04", 90.3098},
        {"EGP", "2026-03-04", 90.3098 / (15.5564 / 10)},
        // Norges Bank has no VND within seven days before: the Bank of Russia's.
        {"VND", "2026-03-04", 90.3098 / (30.9867 / 10000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + c.date);
        EXPECT_EQ(DatedRate(server.Port(), c.currency, c.date), FormatRate(c.perEuro));
    }
    keeper->Stop();

    // Each piece saved under its source, series and days, beside the daily files.
    const std::vector<std::string> files = data_.FileNames();
    for (const char* name :
         {"norges-bank-2026-03-01-2026-05-27.csv", "norges-bank-2026-05-28.csv",
          "bank-of-russia-eur-2026-03-01-2026-05-27.xml",
          "bank-of-russia-egp-2026-03-01-2026-05-27.xml",
          "bank-of-russia-vnd-2026-03-01-2026-05-27.xml", "bank-of-russia-2026-05-28.xml"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
    // Nothing asked of a piece twice once it was taken.
    const std::vector<std::string> asked = norway.Targets();
    EXPECT_EQ(std::count(asked.begin(), asked.end(),
                         "/nb?format=csvdata&startPeriod=2026-03-01&endPeriod=2026-05-27"),
              1);
}

}  // namespace
}  // namespace rates
