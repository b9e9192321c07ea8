// A source added through a registry alone, with an adapter of its own: it
// is fetched, saved under its prefix, cross-checked, answers at its place in
// the order and is named on /healthz, with nothing else of the service told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/rates/fetching/source_keepers_fixture.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/sources/ecb_source.h"
#include "tools/rates/sources/ecb_text_reader.h"
#include "tools/rates/sources/snapshots_source.h"
#include "tools/rates/sources/source_registry.h"

namespace rates::keeper_testing {
namespace {

// A made-up bank that publishes in the ECB's daily XML form, units per euro.
class TestBankSource : public OneFormSource {
  public:
    const RatesSourceFacts& Facts() const override {
        static constexpr RatesSourceFacts facts{
            .name = "test-bank",
            .publisher = "Test Bank",
            .terms = "made up for a test",
            .quoteCurrency = "",
            .firstDay = "1999-01-04",
            .defaultAddress = "",
            .official = true,
            .daysAheadAtMost = 1,
        };
        return facts;
    }
    std::string_view Form() const override { return ".xml"; }
    RatesTextReaderMaker TextReaderOf(RateHistory& quoted) const override {
        return EcbTextReaderOf(quoted);
    }
};

// The ECB's daily XML of one day with `rates` ("USD", "1.1617").
std::string DailyXml(const std::string& day,
                     const std::vector<std::pair<std::string, double>>& rates) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
        "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
        "<Cube><Cube time='" +
        day + "'>\n";
    for (const auto& [code, rate] : rates) {
        xml += "<Cube currency='" + code + "' rate='" + std::to_string(rate) + "'/>\n";
    }
    return xml + "</Cube></Cube></gesmes:Envelope>\n";
}

TEST_F(SourceKeepersTest, ASourceAddedThroughTheRegistryAloneTakesItsPlace) {
    const auto registry = std::make_shared<const SourceRegistry>(std::vector<RegistryRow>{
        RegistryRow::Source(MakeEcbSource()),
        RegistryRow::Pegs(StatedPegs()),
        RegistryRow::Source(std::make_shared<const TestBankSource>()),
        RegistryRow::Source(MakeSnapshotsSource()),
    });
    const RatesSource testBank = *registry->Named("test-bank");
    const RatesSource snapshots = *registry->Named("snapshots");

    // The ECB's day as served; the snapshots, after the bank, have TWD too.
    const std::shared_ptr<const ServedRates> shipped =
        testing_support::ShippedRates({"eurofxref-daily.xml"});
    const double ecbUsd = RateOf(*shipped, testing_support::Ecb(), "USD");
    const double ecbJpy = RateOf(*shipped, testing_support::Ecb(), "JPY");
    const double ecbGbp = RateOf(*shipped, testing_support::Ecb(), "GBP");
    const double ecbCny = RateOf(*shipped, testing_support::Ecb(), "CNY");
    ASSERT_GT(ecbUsd, 0);
    SourceHistories quoted = registry->NoHistories();
    quoted[RatesSource{}] = shipped->SharedHistory();
    auto snapshotRates = std::make_shared<RateHistory>();
    snapshotRates->Add({DailyRates{kDay, {{"TWD", 99.0}, {"USD", 2.0}}}});
    quoted[snapshots] = snapshotRates;
    testing_support::LoopbackServer server(
        SnapshotOfQuoted(quoted, std::nullopt, "the test", health_));

    testing_support::RatesSource bank;
    // USD a little off the ECB's (the ECB, earlier, answers), TWD its own.
    bank.Offer(DailyXml(kDay, {{"USD", ecbUsd * 1.01},
                               {"JPY", ecbJpy},
                               {"GBP", ecbGbp},
                               {"CNY", ecbCny},
                               {"TWD", 35.0}}));
    std::vector<std::string> addresses(registry->Count());
    addresses[testBank.index] = bank.Address();
    std::unique_ptr<RatesKeeper> keeper = Keeper(server, addresses, kDay, registry);
    keeper->Start();

    ASSERT_TRUE(
        testing_support::WaitForHealthLine(server.Port(), "test-bank 2026-05-28", kPatience))
        << log_.All();
    const std::shared_ptr<const ServedRates> served = server.Server().Served();
    EXPECT_DOUBLE_EQ(served->Book().CrossRate("EUR", "TWD"), 35.0);
    EXPECT_EQ(served->Book().SourceOf("TWD"), testBank);
    EXPECT_DOUBLE_EQ(served->Book().CrossRate("EUR", "USD"), ecbUsd);
    EXPECT_EQ(served->Book().SourceOf("USD"), RatesSource{});
    // AED from the pegs, before the bank, on the ECB's dollar.
    EXPECT_DOUBLE_EQ(served->Book().CrossRate("USD", "AED"), 3.6725);
    EXPECT_TRUE(std::filesystem::exists(data_.Path() / "test-bank-2026-05-28.xml")) << log_.All();

    // A day a hundred times off is left out whole, and not served.
    bank.Offer(DailyXml("2026-05-29", {{"USD", ecbUsd * 100},
                                       {"JPY", ecbJpy * 100},
                                       {"GBP", ecbGbp * 100},
                                       {"CNY", ecbCny * 100},
                                       {"TWD", 3500.0}}));
    EXPECT_TRUE(log_.WaitFor("test-bank's whole day 2026-05-29")) << log_.All();
    EXPECT_EQ(RateOf(*server.Server().Served(), testBank, "TWD", "2026-05-29"), 0);
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "test-bank-2026-05-29.xml"));
    keeper->Stop();
}

}  // namespace
}  // namespace rates::keeper_testing
