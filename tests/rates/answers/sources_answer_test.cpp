// /sources: every source in the book's order with its facts, its newest
// day and its codes, its last failure and the last of its rates left out.
#include "tools/rates/answers/sources_answer.h"

#include <gtest/gtest.h>

#include "tests/rates/support/service_sources.h"

#include <memory>
#include <string>

#include "tools/rates/sources/ecb_csv_reader.h"

namespace rates {
namespace {

using testing_support::HistoryOf;

SourceHistories EcbAlone() {
    RateHistory history;
    history.Add(ReadEcbCsv("Date,USD,CNY,\n2026-02-20,1.25,8,\n"));
    SourceHistories sources = testing_support::NoHistories();
    sources[testing_support::Ecb()] = std::make_shared<const RateHistory>(std::move(history));
    return sources;
}

TEST(SourcesAnswerTest, WritesEachSourceInTheBooksOrder) {
    const ServedRates served(EcbAlone(), std::nullopt, "test");
    const HttpAnswer answer = AnswerSources(served);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(answer.freshness, Freshness::NoStore);
    EXPECT_EQ(
        answer.body,
        R"({"sources":[)"
        R"({"name":"ecb","publisher":"European Central Bank",)"
        R"j("terms":"free reuse with the source named (ECB statistics reuse policy)",)j"
        R"("currencies":["CNY","USD"],"newestDay":"2026-02-20","lastFailure":null,"lastRefusal":null},)"
        R"({"name":"norges-bank","publisher":"Norges Bank",)"
        R"j("terms":"free reuse with Norges Bank named (open data terms)",)j"
        R"("currencies":[],"newestDay":null,"lastFailure":null,"lastRefusal":null},)"
        R"({"name":"bank-of-russia","publisher":"Bank of Russia",)"
        R"("terms":"free reuse with the Bank of Russia named",)"
        R"("currencies":[],"newestDay":null,"lastFailure":null,"lastRefusal":null},)"
        R"({"name":"central-bank-of-uzbekistan",)"
        R"("publisher":"Central Bank of the Republic of Uzbekistan",)"
        R"("terms":"free to retrieve, no terms published; the bank named as the source",)"
        R"("currencies":[],"newestDay":null,"lastFailure":null,"lastRefusal":null},)"
        R"({"name":"monetary-authority-of-macao","publisher":"Monetary Authority of Macao",)"
        R"("terms":"free to retrieve, no terms published; the authority named as the source",)"
        R"("currencies":[],"newestDay":null,"lastFailure":null,"lastRefusal":null},)"
        R"({"name":"snapshots","publisher":"shipped aggregated market snapshots",)"
        R"j("terms":"public domain (CC0 1.0)",)j"
        R"("currencies":[],"newestDay":null,"lastFailure":null,"lastRefusal":null}]})");
}

// The ECB with rates and a failure, Norges Bank with rates and a rate left
// out, the Bank of Russia with neither rates nor news.
TEST(SourcesAnswerTest, SaysHowEachSourceStands) {
    SourceHistories sources = EcbAlone();
    sources[testing_support::NorgesBank()] =
        HistoryOf({{"2026-05-27", {{"USD", 1.162}, {"PKR", 327.1}, {"TWD", 36.59}}},
                   {"2026-05-28", {{"USD", 1.163}, {"TWD", 36.6}}}});
    const auto health = std::make_shared<SourceHealth>();
    health->Failed(testing_support::Ecb(),
                   "cannot fetch http://127.0.0.1:1/x: \"timed out\"\nagain");
    health->Refused(testing_support::NorgesBank(),
                    {"2026-05-29",
                     "USD",
                     false,
                     116.2,
                     1.1617,
                     {{testing_support::Ecb(), 1.1617, "2026-05-28"}},
                     "norges-bank's USD 116.2 per euro on 2026-05-29, ecb's 1.1617 of 2026-05-28: "
                     "more than 3 times apart"});
    const std::string body = AnswerSources(ServedRates(sources, std::nullopt, "test", health)).body;
    struct Case {
        const char* source;
        const char* says;
    };
    for (const Case& c : {
             Case{"ecb",
                  R"("currencies":["CNY","USD"],"newestDay":"2026-02-20",)"
                  R"("lastFailure":"cannot fetch http://127.0.0.1:1/x: \"timed out\"\u000aagain",)"
                  R"("lastRefusal":null})"},
             Case{"norges-bank",
                  R"("currencies":["TWD","USD"],"newestDay":"2026-05-28","lastFailure":null,)"
                  R"("lastRefusal":{"day":"2026-05-29","currency":"USD","wholeDay":false,)"
                  R"("rate":116.2,"otherRate":1.1617,)"
                  R"("comparedWith":[{"source":"ecb","rate":1.1617,"day":"2026-05-28"}],)"
                  R"("text":"norges-bank's USD 116.2 per euro on 2026-05-29, ecb's 1.1617 of )"
                  R"(2026-05-28: more than 3 times apart"}})"},
             Case{"bank-of-russia",
                  R"("currencies":[],"newestDay":null,"lastFailure":null,"lastRefusal":null})"},
         }) {
        const std::string named = std::string(R"({"name":")") + c.source + R"(",)";
        const std::size_t at = body.find(named);
        ASSERT_NE(at, std::string::npos) << c.source << " in " << body;
        const std::size_t next = body.find(R"({"name":")", at + 1);
        const std::string entry = body.substr(at, next == std::string::npos ? next : next - at - 1);
        EXPECT_TRUE(entry.ends_with(c.says)) << entry;
    }
}

}  // namespace
}  // namespace rates
