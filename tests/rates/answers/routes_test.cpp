#include "tools/rates/answers/routes.h"
#include "tests/rates/support/service_sources.h"

#include <gtest/gtest.h>

#include "tools/rates/sources/ecb_csv_reader.h"

namespace rates {
namespace {

ServedRates FixtureRates() {
    RateHistory history;
    history.Add(ReadEcbCsv("Date,USD,CNY,\n2026-02-20,1.25,8,\n"));
    return ServedRates(RateBook(history, "2026-02-20"));
}

TEST(RoutesTest, SendsEachPathToItsAnswer) {
    const ServedRates book = FixtureRates();
    struct Case {
        const char* method;
        const char* target;
        int status;
        const char* bodyStart;
    };
    for (const Case& c : {
             Case{"GET", "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=8", 200,
                  R"({"errNum":0,)"},
             Case{"HEAD", "/microservice/currency?fromCurrency=CNY", 200, R"({"errNum":1,)"},
             Case{"GET", "/?qq=Quorrel1.01", 200, "<!DOCTYPE html>"},
             Case{"GET", "/", 400, "<!DOCTYPE html>"},
             Case{"GET", "/healthz", 200, "ok 2026-02-20\n"},
             Case{"HEAD", "/healthz?probe=1", 200, "ok 2026-02-20\n"},
             Case{"GET", "/healthz/x", 404, R"({"errNum":9,)"},
             Case{"POST", "/healthz", 404, R"({"errNum":9,)"},
             Case{"GET", "http://127.0.0.1/healthz", 404, R"({"errNum":9,)"},
             Case{"GET", "/sources", 200, R"({"sources":[)"},
             Case{"HEAD", "/sources?probe=1", 200, R"({"sources":[)"},
             Case{"GET", "/sources/", 404, R"({"errNum":9,)"},
             Case{"POST", "/sources", 404, R"({"errNum":9,)"},
         }) {
        const HttpAnswer answer = AnswerRequest(c.method, c.target, book, "1.02");
        EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target;
        EXPECT_TRUE(answer.body.starts_with(c.bodyStart)) << c.method << " " << c.target;
    }
    EXPECT_EQ(AnswerRequest("GET", "/healthz", book, "1.02").contentType,
              "text/plain; charset=utf-8");
    EXPECT_EQ(AnswerRequest("GET", "/sources", book, "1.02").contentType,
              "application/json; charset=utf-8");
}

TEST(RoutesTest, HealthSaysWhatAnInstanceFollows) {
    RateHistory history;
    history.Add(ReadEcbCsv("Date,USD,CNY,\n2026-02-20,1.25,8,\n"));
    SourceHistories sources = testing_support::NoHistories();
    sources[testing_support::Ecb()] = std::make_shared<const RateHistory>(std::move(history));
    const auto health = std::make_shared<SourceHealth>();
    const ServedRates alone(sources, std::nullopt, "test", health);
    EXPECT_EQ(AnswerRequest("GET", "/healthz", alone, "1.02").body.find("follows"),
              std::string::npos);
    health->SetFollowed("/var/lib/vantelle-rates");
    const ServedRates following(sources, std::nullopt, "test", health);
    EXPECT_TRUE(AnswerRequest("GET", "/healthz", following, "1.02")
                    .body.starts_with("ok 2026-02-20\nfollows /var/lib/vantelle-rates\necb "));
}

// The query is read with its spaces: an error of the parameter that holds
// them, and never a success for what a cut would leave.
TEST(RoutesTest, ReadsASpacedTargetWhole) {
    const ServedRates book = FixtureRates();
    struct Case {
        const char* target;
        int status;
        const char* bodyStart;
    };
    for (const Case& c : {
             Case{"/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=1 000", 200,
                  R"({"errNum":5,)"},
             Case{"/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=8& x", 200,
                  R"({"errNum":8,)"},
             Case{"/microservice/currency?fromCurrency=CNY&toCurrency=U SD&amount=8", 200,
                  R"({"errNum":3,)"},
             Case{"/?qq=Quorrel 1.01", 400, R"({"errNum":8,)"},
             Case{"/micro service/currency?amount=1", 400, R"({"errNum":8,)"},
         }) {
        const HttpAnswer answer = AnswerSpacedRequest(c.target, book);
        EXPECT_EQ(answer.status, c.status) << c.target;
        EXPECT_TRUE(answer.body.starts_with(c.bodyStart)) << c.target << " " << answer.body;
    }
}

}  // namespace
}  // namespace rates
