// With nothing fetched, every pair of the tool's catalogue converts from the
// data the service ships: the ECB's history and the aggregated snapshots.
// From the recorded replies of the official sources alone, every currency
// has two official words, and every pair converts with any one source off.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/currency_catalogue.h"
#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/recorded_replies.h"
#include "tests/rates/support/service_sources.h"
#include "tools/rates/answers/conversion_answer.h"
#include "tools/rates/book/served_rates.h"
#include "tools/rates/sources/default_rates_files.h"
#include "tools/rates/sources/source_files.h"
#include "tools/rates/sources/source_registry.h"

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

using testing_support::RecordedReplies;
using testing_support::RecordedReply;

// The reply read by its source, its rates as it quotes them; its newest day
// made `newestDay` (YYYY-MM-DD) when given.
RateHistory QuotedOfReply(const RecordedReply& reply, const std::optional<std::string>& newestDay) {
    const std::string text = newestDay ? testing_support::ReplyMovedTo(reply, *newestDay)
                                       : testing_support::FixtureText(reply.fixture);
    RateHistory quoted;
    testing_support::LoadSourceBytes(reply.source, text, reply.fixture, quoted);
    return quoted;
}

// The same, units per euro.
std::shared_ptr<const RateHistory> PerEuroOfReply(const RecordedReply& reply,
                                                  const std::optional<std::string>& newestDay) {
    return std::make_shared<const RateHistory>(
        testing_support::PerEuroOf(reply.source, QuotedOfReply(reply, newestDay)));
}

// A short name of each source in the tables below.
std::string ShortName(RatesSource source) {
    const std::map<std::string_view, std::string> names = {
        {"ecb", "ecb"},
        {"norges-bank", "nb"},
        {"bank-of-russia", "bor"},
        {"central-bank-of-uzbekistan", "cbu"},
        {"monetary-authority-of-macao", "amcm"},
    };
    return names.at(testing_support::FactsOf(source).name);
}

// Each currency's official words on the newest day of each recorded reply:
// the sources that quote it (the euro and a source's quote currency among
// them) and the stated pegs.
TEST(CataloguePairsTest, EveryCurrencyHasTwoOfficialWordsOnARecordedDay) {
    std::map<std::string, std::string> words;
    for (const RecordedReply& reply : RecordedReplies()) {
        const RateHistory quoted = QuotedOfReply(reply, std::nullopt);
        const std::shared_ptr<const RateHistory> perEuro = PerEuroOfReply(reply, std::nullopt);
        const auto day = perEuro->RatesOn(quoted.NewestDate());
        ASSERT_TRUE(day) << reply.fixture;
        std::vector<std::string> codes;
        for (const auto& [code, rate] : *day) {
            codes.push_back(code);
        }
        // The euro, which a source quoting units per euro never names.
        if (testing_support::FactsOf(reply.source).quoteCurrency.empty() ||
            quoted.RatesOn(quoted.NewestDate())->contains("EUR")) {
            codes.push_back("EUR");
        }
        for (const std::string& code : codes) {
            std::string& said = words[code];
            said += said.empty() ? "" : " ";
            said += ShortName(reply.source);
        }
    }
    for (const CurrencyPeg& peg : StatedPegs()) {
        words[std::string(peg.code)] += " pegs";
    }
    const std::map<std::string, std::string> expected = {
        {"AED", "bor cbu pegs"},
        {"AUD", "ecb nb bor cbu amcm"},
        {"CAD", "ecb nb bor cbu amcm"},
        {"CNY", "ecb nb bor cbu amcm"},
        {"EGP", "bor cbu"},
        {"EUR", "ecb nb bor cbu amcm"},
        {"GBP", "ecb nb bor cbu amcm"},
        {"HKD", "ecb nb bor cbu amcm"},
        {"IDR", "ecb nb bor cbu"},
        {"INR", "ecb nb bor cbu"},
        {"JPY", "ecb nb bor cbu amcm"},
        {"KRW", "ecb nb bor cbu amcm"},
        {"MOP", "amcm pegs"},
        {"MYR", "ecb nb cbu amcm"},
        {"NZD", "ecb nb bor cbu amcm"},
        {"PHP", "ecb nb cbu"},
        {"PKR", "nb cbu"},
        {"RUB", "bor cbu"},
        {"SEK", "ecb nb bor cbu amcm"},
        {"SGD", "ecb nb bor cbu amcm"},
        {"THB", "ecb nb bor cbu"},
        {"TWD", "nb amcm"},
        {"USD", "ecb nb bor cbu amcm"},
        {"VND", "nb bor cbu"},
    };
    for (const std::u16string_view entry : conversion::kCurrencyCatalogue) {
        const std::string code = CodeOf(entry);
        SCOPED_TRACE(code);
        ASSERT_TRUE(expected.contains(code));
        EXPECT_EQ(words[code], expected.at(code));
    }
    EXPECT_EQ(expected.size(), std::size(conversion::kCurrencyCatalogue));
}

// The recorded replies are of days weeks apart, further than a rate
// answers for: each is moved here to the Macao reply's newest day,
// 2026-05-22, in its copy for the test. With any one official source left
// out and no snapshots, every pair converts on that day.
TEST(CataloguePairsTest, EveryPairConvertsFromTheOfficialRepliesWithAnyOneSourceOff) {
    for (const RecordedReply& off : RecordedReplies()) {
        const std::string offName(testing_support::FactsOf(off.source).name);
        SCOPED_TRACE(offName + " off");
        SourceHistories sources = testing_support::NoHistories();
        for (const RecordedReply& reply : RecordedReplies()) {
            if (reply.source != off.source) {
                sources[reply.source] = PerEuroOfReply(reply, "2026-05-22");
            }
        }
        const ServedRates served(std::move(sources), std::nullopt, "the recorded replies");
        int converted = 0;
        for (const std::u16string_view from : conversion::kCurrencyCatalogue) {
            for (const std::u16string_view to : conversion::kCurrencyCatalogue) {
                const std::string query =
                    "fromCurrency=" + CodeOf(from) + "&toCurrency=" + CodeOf(to) + "&amount=100";
                const HttpAnswer answer = AnswerConversion(query, served);
                if (answer.body.starts_with(R"({"errNum":0,)") &&
                    answer.body.find(R"("date":"2026-05-22")") != std::string::npos) {
                    ++converted;
                } else {
                    ADD_FAILURE() << query << ": " << answer.body;
                }
            }
        }
        EXPECT_EQ(converted, 24 * 24);
    }
}

}  // namespace
}  // namespace rates
