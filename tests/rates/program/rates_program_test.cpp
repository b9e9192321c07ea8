// The built vantelle-rates program: start-up with the history beside it,
// its access log, a clean end when asked to stop, its failures, rates
// fetched while serving and kept for the next start, and vantelle-convert
// against it. Every run is told a data directory of its own and a source on
// loopback or none, so that nothing reaches beyond this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/rates/support/child_process.h"
#include "tests/rates/support/norges_bank_replies.h"
#include "tests/rates/support/rates_source.h"
#include "tests/rates/support/test_connection.h"
#include "tools/rates/book/rate_history.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {
namespace {

using std::chrono::milliseconds;
using testing_support::ChildProcess;
using testing_support::HttpReply;
using testing_support::StopRequest;
using testing_support::TestConnection;

const std::string kProgram = VANTELLE_RATES_PROGRAM;
const std::string kFixture = std::string(VANTELLE_RATES_FIXTURES) + "/eurofxref-2026-02-20.xml";
constexpr const char* kCnyToUsd =
    "/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=100";
constexpr milliseconds kPatience{20'000};

// A data directory of this test program's own, for runs that write none.
std::string UnusedDataDirectory() {
    static const testing_support::ScratchDirectory scratch;
    return DisplayName(scratch.Path() / "unused");
}

// `arguments`, then no fetching and a data directory of nothing, unless
// `arguments` name a source or a data directory.
std::vector<std::string> Quiet(std::vector<std::string> arguments) {
    const auto names = [&arguments](const char* option) {
        return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
    };
    if (!names("--source")) {
        arguments.insert(arguments.end(), {"--source", "none"});
    }
    if (!names("--data-dir")) {
        arguments.insert(arguments.end(), {"--data-dir", UnusedDataDirectory()});
    }
    return arguments;
}

// Reads the port that the program announces for --listen 127.0.0.1:0.
int ListeningPort(ChildProcess& child) {
    const std::string announced = "listening on http://127.0.0.1:";
    const std::optional<std::string> line = child.WaitForErrorLine(announced, kPatience);
    if (!line) {
        ADD_FAILURE() << "no listening line in: " << child.ErrorText();
        return 0;
    }
    return std::stoi(line->substr(line->find(announced) + announced.size()));
}

class StopRequestTest : public testing::TestWithParam<StopRequest> {};

std::string RequestName(const testing::TestParamInfo<StopRequest>& info) {
    return testing::PrintToString(info.param);
}

TEST_P(StopRequestTest, ServesLogsAndEndsCleanly) {
    ChildProcess child(
        kProgram, Quiet({"--listen", "127.0.0.1:0", "--rates", kFixture, "--date", "2026-02-20"}));
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    const HttpReply reply = testing_support::Get(port, kCnyToUsd);
    EXPECT_NE(reply.body.find(R"("currency":0.144746,"convertedamount":14.47)"), std::string::npos);
    EXPECT_TRUE(child.WaitForErrorLine(std::string("\"GET ") + kCnyToUsd + " HTTP/1.1\" 200 178",
                                       kPatience));
    ASSERT_TRUE(child.AskToStop(GetParam()));
    EXPECT_EQ(child.Wait(kPatience), 0) << child.ErrorText();
    EXPECT_NE(child.ErrorText().find("vantelle-rates: stopped"), std::string::npos);
}

// Under Wine (8.0) only Ctrl+C reaches a console program from another
// process: GenerateConsoleCtrlEvent refuses Ctrl+Break, and a console
// without a window cannot be closed.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Requests, StopRequestTest, testing::Values(StopRequest::Interrupt),
                         RequestName);
#else
INSTANTIATE_TEST_SUITE_P(Requests, StopRequestTest,
                         testing::Values(StopRequest::Interrupt, StopRequest::Terminate),
                         RequestName);
#endif

// The default: the history shipped beside the program, every ECB day of it.
TEST(RatesProgramTest, ServesTheDateAskedForFromTheShippedHistory) {
    struct Case {
        const char* date;
        const char* body;
    };
    for (
        const Case& c : {
            Case{
                "2015-04-22",
                R"({"errNum":0,"errMsg":"success","retData":{"date":"2015-04-22","time":"16:00:00",)"
                R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.161444,)"
                R"("convertedamount":16.14}})"},
            Case{"1999-01-04",
                 R"({"errNum":4,"errMsg":"暂不支持货币 CNY：没有它的参考汇率","retData":[]})"},
        }) {
        ChildProcess child(kProgram, Quiet({"--listen=127.0.0.1:0", "--date", c.date}));
        const int port = ListeningPort(child);
        ASSERT_GT(port, 0);
        EXPECT_EQ(testing_support::Get(port, kCnyToUsd).body, c.body);
        EXPECT_EQ(testing_support::HealthLine(port), "ok " + std::string(c.date) + "\n");
    }
}

// Beside 200 clients that sent half a request and wait, the program answers
// at once.
TEST(RatesProgramTest, ServesBesideHalfSentHeads) {
    ChildProcess child(
        kProgram, Quiet({"--listen", "127.0.0.1:0", "--rates", kFixture, "--date", "2026-02-20"}));
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<TestConnection>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<TestConnection>(port));
        ASSERT_TRUE(idle.back()->Send("GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    TestConnection normal(port);
    ASSERT_TRUE(normal.Send(testing_support::ToolRequest(kCnyToUsd)));
    const std::optional<HttpReply> reply = normal.ReadReply(milliseconds(5000));
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->body.find("\"convertedamount\":14.47"), std::string::npos);
}

TEST(RatesProgramTest, ChecksTheShippedRates) {
    ChildProcess child(kProgram, Quiet({"--check"}));
    EXPECT_EQ(child.Wait(kPatience), 0);
    EXPECT_NE(child.ErrorText().find("vantelle-rates: rates of 20"), std::string::npos)
        << child.ErrorText();
}

TEST(RatesProgramTest, FailsClearly) {
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* message;
    };
    for (const Case& c : {
             Case{{"--listen", "nowhere"}, 2, "--listen wants HOST:PORT"},
             Case{{"--bogus"}, 2, "unknown argument '--bogus'"},
             Case{{"--rates", "/nonexistent.xml"}, 1, "/nonexistent.xml: cannot be opened"},
             Case{{"--date", "2015-04-25"}, 1, "no rates for 2015-04-25"},
             Case{{"--threads", "100"}, 2, "--threads wants a number from 1 to 64"},
             Case{{"--source", "ftp://127.0.0.1/d.xml"}, 2, "--source wants an http:// or"},
             Case{{"--source", "http://127.0.0.1/a b"}, 2, "--source wants an http:// or"},
             Case{{"--refresh", "0"}, 2, "--refresh wants seconds from 1 to 604800"},
             Case{{"--data-dir="}, 2, "--data-dir wants a directory"},
             Case{{"--listen", "192.0.2.1:1", "--rates", kFixture},
                  1,
                  "cannot listen on 192.0.2.1:1"},
         }) {
        ChildProcess child(kProgram, Quiet(c.arguments));
        EXPECT_EQ(child.Wait(kPatience), c.exitStatus) << c.arguments[0];
        EXPECT_NE(child.ErrorText().find(c.message), std::string::npos) << child.ErrorText();
    }
}

// With no options but where to listen: the shipped history, every day of it.
TEST(RatesProgramTest, ConvertsOnTheFirstDayFromTheShippedHistory) {
    ChildProcess child(kProgram, Quiet({"--listen", "127.0.0.1:0"}));
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    EXPECT_EQ(testing_support::Get(port,
                                   "/microservice/currency?fromCurrency=USD&toCurrency=JPY&"
                                   "amount=100&date=1999-01-04")
                  .body,
              R"({"errNum":0,"errMsg":"success","retData":{"date":"1999-01-04","time":"16:00:00",)"
              R"("fromCurrency":"USD","amount":100,"toCurrency":"JPY","currency":113.4363,)"
              R"("convertedamount":11343.63}})");
}

// Started with a source, it takes up the newer day while serving and
// refuses a broken file; after a restart with the source out of reach it
// serves the day it saved at once.
TEST(RatesProgramTest, TakesUpNewerRatesAndServesThemSavedAfterARestart) {
    const testing_support::ScratchDirectory data;
    const std::string dataDirectory = DisplayName(data.Path());
    {
        testing_support::RatesSource source;
        source.Offer(testing_support::FixtureText("eurofxref-daily.xml"));
        ChildProcess child(
            kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--source", source.Address(),
                       "--refresh", "1", "--data-dir", dataDirectory});
        const int port = ListeningPort(child);
        ASSERT_GT(port, 0);
        EXPECT_TRUE(testing_support::WaitForHealthLine(port, "ecb 2026-05-28", kPatience))
            << child.ErrorText();
        EXPECT_TRUE(child.WaitForErrorLine("from " + source.Address() + "; ecb 2026-05-28 (29)",
                                           kPatience));
        source.Offer("<gesmes:Envelope><Cube><Cube time='2026-05-29'>");
        EXPECT_TRUE(child.WaitForErrorLine("refused " + source.Address(), kPatience))
            << child.ErrorText();
        EXPECT_TRUE(testing_support::WaitForHealthLine(
            port, "ecb 2026-05-28 last failure: refused " + source.Address(), kPatience));
        // Ended without a word (under Wine a test program can send Ctrl+C
        // only once, and the stop tests have it): what was saved stays.
    }
    const testing_support::UnreachableSource unreachable;
    ChildProcess child(kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--source",
                                  "ecb=" + unreachable.Address(), "--data-dir", dataDirectory});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(testing_support::WaitForHealthLine(port, "ecb 2026-05-28", kPatience));
    EXPECT_NE(child.ErrorText().find("; ecb 2026-05-28 (29)"), std::string::npos)
        << child.ErrorText();
}

// The three official sources on loopback copies of their files, which
// answer every query with the same file as a plain web server does: each
// source's day is taken while serving, the currencies the ECB lacks convert
// exactly as the files say, and a file whose rates are 100 times off is
// refused while the last good rates keep serving.
TEST(RatesProgramTest, TakesEachSourceAndRefusesAFileAHundredTimesOff) {
    const testing_support::ScratchDirectory data;
    testing_support::RatesSource ecb;
    testing_support::RatesSource norway;
    testing_support::RatesSource russia;
    ecb.Offer(testing_support::FixtureText("eurofxref-daily.xml"));
    const std::string norwegianFile = testing_support::FixtureText("norges-bank-2026-05-28.csv");
    norway.Offer(norwegianFile);
    russia.Offer(testing_support::FixtureText("bank-of-russia-2026-05-28.xml"));
    const std::string norwegianAddress = norway.Root() + "/api/data/EXR/B.TWD+PKR+VND+EUR.NOK.SP";
    // Every other source off, so that none is fetched from its own address.
    ChildProcess child(kProgram,
                       {"--listen", "127.0.0.1:0", "--source", "none", "--source",
                        "ecb=" + ecb.Address(), "--source", "norges-bank=" + norwegianAddress,
                        "--source", "bank-of-russia=" + russia.Root() + "/scripts/XML_daily.asp",
                        "--refresh", "1", "--data-dir", DisplayName(data.Path())});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    for (const char* line :
         {"ecb 2026-05-28", "norges-bank 2026-05-28", "bank-of-russia 2026-05-28"}) {
        EXPECT_TRUE(testing_support::WaitForHealthLine(port, line, kPatience)) << line << "\n"
                                                                               << child.ErrorText();
    }
    struct Case {
        const char* currency;
        // Units per euro: Norges Bank's NOK per 100 units against its NOK
        // per euro (10.7940), the Bank of Russia's RUB per Nominal units
        // against its RUB per euro (90).
        const char* rate;
    };
    const Case cases[] = {
        {"TWD", "36.5898"},     // 10.7940 / (29.50 / 100)
        {"PKR", "327.0909"},    // 10.7940 / (3.30 / 100)
        {"VND", "30320.2247"},  // 10.7940 / (0.0356 / 100), before the Bank of Russia's
        {"RUB", "90"},          //
        {"EGP", "51.4286"},     // 90 / (17.5 / 10)
    };
    const auto converts = [port](const Case& c) {
        const std::string body =
            testing_support::Get(port, std::string("/microservice/currency?fromCurrency=EUR&") +
                                           "toCurrency=" + c.currency + "&amount=1&date=2026-05-28")
                .body;
        EXPECT_NE(body.find(std::string("\"date\":\"2026-05-28\"")), std::string::npos) << body;
        EXPECT_NE(body.find(std::string("\"currency\":") + c.rate + ","), std::string::npos)
            << body;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        converts(c);
    }

    // The next day's file with the euro's quote per 100 euros: every rate
    // of it a hundredth of what it should be.
    std::string hundredfold = norwegianFile;
    for (std::size_t at = hundredfold.find("2026-05-28"); at != std::string::npos;
         at = hundredfold.find("2026-05-28", at)) {
        hundredfold.replace(at, 10, "2026-05-29");
    }
    const std::string euro = "B,EUR,NOK,SP,4,false,0,";
    hundredfold.replace(hundredfold.find(euro), euro.size(), "B,EUR,NOK,SP,4,false,2,");
    norway.Offer(hundredfold);
    // The day is off by one factor throughout: left out whole, and as it is
    // the file's only day, the file is refused. The history pieces the copy
    // answers with its daily file are refused too, each with a line of its
    // own; the file's line names a currency and both figures.
    const std::optional<std::string> refused =
        child.WaitForErrorLine(": norges-bank's whole day 2026-05-29 (its ", kPatience);
    ASSERT_TRUE(refused) << child.ErrorText();
    EXPECT_NE(refused->find("refused " + norwegianAddress), std::string::npos) << *refused;
    EXPECT_NE(refused->find(" per euro at the median of the currencies shared, ecb's "),
              std::string::npos)
        << *refused;
    EXPECT_NE(refused->find(" of 2026-05-28): more than 7.1 % apart; still serving"),
              std::string::npos)
        << *refused;
    EXPECT_TRUE(testing_support::WaitForHealthLine(
        port, "norges-bank 2026-05-28 last failure: refused " + norwegianAddress, kPatience))
        << testing_support::Get(port, "/healthz").body;
    // /sources shows the day left out, with a currency and both figures.
    const std::string sources = testing_support::Get(port, "/sources").body;
    const std::size_t norwegian = sources.find(R"({"name":"norges-bank",)");
    ASSERT_NE(norwegian, std::string::npos) << sources;
    const std::string entry =
        sources.substr(norwegian, sources.find(R"({"name":"bank-of-russia",)") - norwegian);
    for (const char* says :
         {R"("newestDay":"2026-05-28",)", R"("lastRefusal":{"day":"2026-05-29","currency":")",
          R"("wholeDay":true,"rate":)", R"("comparedWith":[{"source":"ecb","rate":)",
          R"(,"day":"2026-05-28"}],"text":"norges-bank's whole day 2026-05-29 (its )"}) {
        EXPECT_NE(entry.find(says), std::string::npos) << says << " in " << entry;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after the refusal: ") + c.currency);
        converts(c);
    }
}

// The daily fixture as if published on `day`.
std::string DailyOf(const std::string& day) {
    std::string file = testing_support::FixtureText("eurofxref-daily.xml");
    file.replace(file.find("2026-05-28"), 10, day);
    return file;
}

// Saved into `directory` in one step, as the fetcher saves.
void SaveInto(const std::filesystem::path& directory, const std::string& name,
              const std::string& text) {
    const std::filesystem::path being = directory / (name + ".being-written");
    std::ofstream(being, std::ios::binary) << text;
    std::filesystem::rename(being, directory / name);
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// What EUR to TWD of `day` answers: its date and its rate.
std::string EuroToTwd(int port, const std::string& day) {
    const std::string body =
        testing_support::Get(port,
                             "/microservice/currency?fromCurrency=EUR&toCurrency=TWD&"
                             "amount=1&date=" +
                                 day)
            .body;
    const std::string date = "\"date\":\"";
    const std::string rate = "\"currency\":";
    if (body.find(date) == std::string::npos || body.find(rate) == std::string::npos) {
        return body;
    }
    const std::size_t dated = body.find(date) + date.size();
    const std::size_t rated = body.find(rate) + rate.size();
    return body.substr(dated, 10) + " " + body.substr(rated, body.find(',', rated) - rated);
}

// Norges Bank's reply of several days, the newest with its euro row 100
// times too high: the good days are served and saved with the reply, and a
// service started anew on the data directory with every source off serves
// them and, for the bad day, the day before, as if Norges Bank had no rate
// that day; once a corrected file of that day is saved, it serves that.
TEST(RatesProgramTest, AfterARestartServesTheGoodDaysOfAReplyAndNotTheDayLeftOut) {
    const testing_support::ScratchDirectory data;
    const std::string dataDirectory = DisplayName(data.Path());
    const std::string reply = testing_support::WithEuroRowOf20260528Off(
        testing_support::NorgesBankReplyOfDays({"2026-05-27", "2026-05-28"}));
    // The ECB's day and Norges Bank's good one, per euro.
    const std::string goodDay = "2026-05-28 36.5898";
    const std::string dayBefore = "2026-05-27 36.5898";
    {
        testing_support::RatesSource ecb;
        testing_support::RatesSource norway;
        ecb.Offer(testing_support::FixtureText("eurofxref-daily.xml"));
        norway.Offer(testing_support::NorgesBankReplyOfDays({"2026-05-26"}));
        ChildProcess child(
            kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--source",
                       "ecb=" + ecb.Address(), "--source", "norges-bank=" + norway.Root() + "/nb",
                       "--refresh", "1", "--data-dir", dataDirectory});
        const int port = ListeningPort(child);
        ASSERT_GT(port, 0);
        // The day judged against the ECB's of the same day.
        for (const char* line : {"ecb 2026-05-28", "norges-bank 2026-05-26"}) {
            EXPECT_TRUE(testing_support::WaitForHealthLine(port, line, kPatience))
                << line << "\n"
                << child.ErrorText();
        }
        norway.Offer(reply);
        EXPECT_TRUE(
            child.WaitForErrorLine("left out norges-bank's whole day 2026-05-28", kPatience))
            << child.ErrorText();
        EXPECT_TRUE(testing_support::WaitForHealthLine(port, "norges-bank 2026-05-27", kPatience))
            << child.ErrorText();
        EXPECT_EQ(EuroToTwd(port, "2026-05-28"), dayBefore);
    }
    for (const char* saved : {"left-out-rates.csv", "norges-bank-2026-05-28.csv"}) {
        EXPECT_TRUE(std::filesystem::exists(data.Path() / saved)) << saved;
    }
    const auto restarted = [&dataDirectory, &dayBefore](const std::string& answered) {
        ChildProcess child(
            kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--data-dir", dataDirectory});
        const int port = ListeningPort(child);
        ASSERT_GT(port, 0);
        const std::string health = testing_support::Get(port, "/healthz").body;
        EXPECT_EQ(health.find("not saved yet"), std::string::npos) << health;
        EXPECT_EQ(EuroToTwd(port, "2026-05-27"), dayBefore);
        EXPECT_EQ(EuroToTwd(port, "2026-05-28"), answered);
        EXPECT_EQ(child.ErrorText().find("passed over"), std::string::npos) << child.ErrorText();
    };
    restarted(dayBefore);
    // The source corrected the day: the same currencies, good rates.
    SaveInto(data.Path(), "norges-bank-2026-05-28.csv",
             testing_support::NorgesBankReplyOfDays({"2026-05-27", "2026-05-28"}));
    restarted(goodDay);
}

// A far later day than any clock of these tests' shows.
constexpr const char* kUnpublishedDay = "2999-01-01";

// A saved file dated later than its source can have published is passed
// over at start with one line, and the source's real newer day is taken.
TEST(RatesProgramTest, ASavedDayLaterThanItsSourceCanHavePublishedIsPassedOver) {
    const testing_support::ScratchDirectory data;
    const std::string unpublished = std::string("eurofxref-") + kUnpublishedDay + ".xml";
    SaveInto(data.Path(), unpublished, DailyOf(kUnpublishedDay));
    testing_support::RatesSource source;
    source.Offer(testing_support::FixtureText("eurofxref-daily.xml"));
    ChildProcess child(kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--source",
                                  "ecb=" + source.Address(), "--refresh", "1", "--data-dir",
                                  DisplayName(data.Path())});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(testing_support::WaitForHealthLine(port, "ecb 2026-05-28", kPatience))
        << child.ErrorText();
    EXPECT_EQ(testing_support::Get(port, "/healthz").body.find(kUnpublishedDay), std::string::npos)
        << testing_support::Get(port, "/healthz").body;
    const std::string passedOver = unpublished +
                                   ": its day 2999-01-01 is later than ecb can "
                                   "have published by ";
    EXPECT_EQ(Count(child.ErrorText(), passedOver), 1u) << child.ErrorText();
}

// A follower passes over such a file with one line however often it reads
// the directory again, and takes the real newer day saved after it.
TEST(RatesProgramTest, AFollowerPassesOverADayLaterThanItsSourceCanHavePublished) {
    const testing_support::ScratchDirectory data;
    ChildProcess child(kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--follow",
                                  "--data-dir", DisplayName(data.Path())});
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    const std::string unpublished = std::string("eurofxref-") + kUnpublishedDay + ".xml";
    SaveInto(data.Path(), unpublished, DailyOf(kUnpublishedDay));
    EXPECT_TRUE(
        child.WaitForErrorLine(unpublished + ": its day 2999-01-01 is later than ecb", kPatience))
        << child.ErrorText();
    SaveInto(data.Path(), "eurofxref-2026-05-28.xml",
             testing_support::FixtureText("eurofxref-daily.xml"));
    EXPECT_TRUE(testing_support::WaitForHealthLine(port, "ecb 2026-05-28", kPatience))
        << child.ErrorText();
    EXPECT_EQ(testing_support::Get(port, "/healthz").body.find(kUnpublishedDay), std::string::npos)
        << testing_support::Get(port, "/healthz").body;
    EXPECT_EQ(Count(child.ErrorText(), unpublished + ":"), 1u) << child.ErrorText();
}

// One instance fetches into a data directory: a second that would fetch
// there refuses to start, naming the first and what to run instead; one
// that follows starts beside it. The first clears the partial files an
// earlier run left behind.
TEST(RatesProgramTest, OneFetcherPerDataDirectory) {
    const testing_support::ScratchDirectory data;
    const std::string dataDirectory = DisplayName(data.Path());
    for (const char* left :
         {"eurofxref-2026-05-28.xml.4242.partial", "norges-bank-2026-05-28.csv.partial"}) {
        std::ofstream(data.Path() / left) << "<";
    }
    const testing_support::UnreachableSource unreachable;
    ChildProcess first(kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--source",
                                  "ecb=" + unreachable.Address(), "--data-dir", dataDirectory});
    ASSERT_GT(ListeningPort(first), 0);
    EXPECT_EQ(data.FileNames(), std::vector<std::string>{"vantelle-rates.lock"});
    EXPECT_NE(first.ErrorText().find(
                  "removed " + DisplayName(data.Path() / "eurofxref-2026-05-28.xml.4242.partial") +
                  ", left half-written by an earlier run"),
              std::string::npos)
        << first.ErrorText();
    std::ifstream lockFile(data.Path() / "vantelle-rates.lock");
    std::string holder;
    lockFile >> holder;
    ASSERT_FALSE(holder.empty());

    ChildProcess second(kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--source",
                                   "ecb=" + unreachable.Address(), "--data-dir", dataDirectory});
    EXPECT_EQ(second.Wait(kPatience), 1);
    EXPECT_NE(second.ErrorText().find("the data folder " + dataDirectory +
                                      " is fetched into by another vantelle-rates (process " +
                                      holder + "); run this one with --source none --follow"),
              std::string::npos)
        << second.ErrorText();
    EXPECT_EQ(second.ErrorText().find("listening on"), std::string::npos) << second.ErrorText();

    ChildProcess follower(kProgram, {"--listen", "127.0.0.1:0", "--source", "none", "--follow",
                                     "--data-dir", dataDirectory});
    EXPECT_GT(ListeningPort(follower), 0) << follower.ErrorText();
}

#ifndef _WIN32
TEST(RatesProgramTest, ReadsTheDataDirectoryAgainOnSigHup) {
    const testing_support::ScratchDirectory data;
    ChildProcess child(kProgram,
                       Quiet({"--listen", "127.0.0.1:0", "--data-dir", DisplayName(data.Path())}));
    const int port = ListeningPort(child);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(testing_support::WaitForHealthLine(port, "ecb 2026-02-20", kPatience));
    std::ofstream(data.Path() / "eurofxref-2026-05-28.xml", std::ios::binary)
        << testing_support::FixtureText("eurofxref-daily.xml");
    ASSERT_TRUE(child.AskToReload());
    EXPECT_TRUE(testing_support::WaitForHealthLine(port, "ecb 2026-05-28", kPatience))
        << child.ErrorText();
}
#endif

#ifdef VANTELLE_CONVERT_PROGRAM
TEST(RatesProgramTest, TheCommandLineConverterConvertsThroughIt) {
    ChildProcess server(kProgram, Quiet({"--listen", "127.0.0.1:0"}));
    const int port = ListeningPort(server);
    ASSERT_GT(port, 0);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    struct Case {
        std::vector<std::string> arguments;
        int exitStatus;
        const char* output;
    };
    for (const Case& c : {
             // Offline, the shipped snapshots' newest day, newer than the ECB's.
             Case{{"CNY", "USD", "100"},
                  0,
                  "100人民币 可兑换14.91美元 \n汇率 0.149081\n数据参考时间:2026-09-29\n"},
             // A Saturday: the Friday's rates.
             Case{{"--date", "2015-04-25", "CNY", "USD", "100"},
                  0,
                  "100人民币 可兑换16.14美元 \n汇率 0.161425\n数据参考时间:2015-04-24\n"},
             Case{{"--date", "2005-03-31", "CNY", "USD", "100"}, 1, ""},
             Case{{"--date", "1998-12-31", "CNY", "USD", "100"}, 1, ""},
             Case{{"--date", "2015-4-25", "CNY", "USD", "100"}, 2, ""},
             Case{{"TWD", "USD", "100"},
                  0,
                  "100台币 可兑换3.14美元 \n汇率 0.0313947\n数据参考时间:2026-09-29\n"},
         }) {
        std::vector<std::string> arguments = {"--host", host};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess convert(VANTELLE_CONVERT_PROGRAM, arguments);
        EXPECT_EQ(convert.Wait(kPatience), c.exitStatus) << convert.ErrorText();
        EXPECT_EQ(convert.StandardOutput(), c.output);
    }
    // What it read came with the fields for caches.
    const HttpReply undated = testing_support::Get(port, kCnyToUsd);
    EXPECT_EQ(undated.Header("Cache-Control"), "public, max-age=30, stale-if-error=86400");
    EXPECT_FALSE(undated.Header("ETag").empty());
    EXPECT_FALSE(undated.Header("Date").empty());
    const HttpReply dated = testing_support::Get(port, std::string(kCnyToUsd) + "&date=2015-04-25");
    EXPECT_EQ(dated.Header("Cache-Control"),
              "public, max-age=86400, stale-while-revalidate=3600, stale-if-error=604800");
}
#endif

}  // namespace
}  // namespace rates
