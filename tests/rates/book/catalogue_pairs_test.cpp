// With nothing fetched, every pair of the tool's catalogue converts from the
// data the service ships: the ECB's history and the aggregated snapshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "conversion/currency_catalogue.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/sources/default_rates_files.h"
#include "tools/rates/sources/source_files.h"

namespace rates {
namespace {

std::shared_ptr<const RateHistory> Shipped(RatesSource source, std::string_view file) {
    RateHistory quoted;
    rates::testing_support::LoadSourceFile(
        source, std::filesystem::path(VANTELLE_RATES_HISTORY).parent_path() / file, quoted);
    return std::make_shared<const RateHistory>(rates::testing_support::PerEuroOf(source, quoted));
}

const ServedRates& ShippedSources() {
    static const ServedRates served = [] {
        SourceHistories sources = testing_support::NoHistories();
        sources[testing_support::Ecb()] = Shipped(testing_support::Ecb(), kShippedRatesFile);
        sources[testing_support::Snapshots()] =
            Shipped(testing_support::Snapshots(), kShippedSnapshotsFile);
        return ServedRates(std::move(sources), std::nullopt, "the shipped files");
    }();
    return served;
}

std::string CodeOf(std::u16string_view entry) {
    const std::u16string_view code = entry.substr(entry.find(u' ') + 1);
    return std::string(code.begin(), code.end());
}

TEST(CataloguePairsTest, EveryPairConvertsFromTheShippedDataAlone) {
    int converted = 0;
    for (const std::u16string_view from : conversion::kCurrencyCatalogue) {
        for (const std::u16string_view to : conversion::kCurrencyCatalogue) {
            const std::string query =
                "fromCurrency=" + CodeOf(from) + "&toCurrency=" + CodeOf(to) + "&amount=100";
            const HttpAnswer answer = AnswerConversion(query, ShippedSources());
            if (answer.body.starts_with(R"({"errNum":0,)")) {
                ++converted;
            } else {
                ADD_FAILURE() << query << ": " << answer.body;
            }
        }
    }
    EXPECT_EQ(converted, 24 * 24);
}

// The snapshots' newest day is newer than the ECB's shipped one, so the
// default day of a pair they both hold is theirs, and theirs the rates.
TEST(CataloguePairsTest, OfflineTheSnapshotsNewestDayAnswers) {
    const HttpAnswer answer =
        AnswerConversion("fromCurrency=CNY&toCurrency=USD&amount=100", ShippedSources());
    EXPECT_NE(answer.body.find(R"("date":"2026-09-29")"), std::string::npos) << answer.body;
    const HttpAnswer dated = AnswerConversion(
        "fromCurrency=CNY&toCurrency=USD&amount=100&date=2026-02-20", ShippedSources());
    EXPECT_NE(dated.body.find(R"("date":"2026-02-20","time":"16:00:00","fromCurrency":"CNY")"
                              R"(,"amount":100,"toCurrency":"USD","currency":0.144746)"),
              std::string::npos)
        << dated.body;
}

}  // namespace
}  // namespace rates
