// Why a query gives no outcome, end to end: each row is what the service (a
// scripted peer on loopback) does, and the kind and the one line of reason
// that the query hands back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "conversion/conversion_query.h"
#include "platform/indy/limits.h"
#include "platform/rtl/json.h"
#include "platform/rtl/text.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/refusing_port.h"

namespace conversion {
namespace {

using std::chrono::milliseconds;
using testing_support::Close;
using testing_support::Hang;
using testing_support::LoopbackPeer;
using testing_support::Pause;
using testing_support::PeerScript;
using testing_support::Send;

// Every reply declares UTF-8 JSON and a Content-Length equal to its body, so the rows differ only
// in the status line and the body.
std::string Reply(std::string_view statusLine, std::string_view body) {
    return std::string(statusLine) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

std::string Ok(std::string_view body) {
    return Reply("HTTP/1.1 200 OK", body);
}

// Sends the whole reply and then closes. A body shorter than its Content-Length therefore ends
// with the connection closed inside it.
PeerScript Answer(std::string reply) {
    return {Send(std::move(reply)), Close()};
}

// A byte every 50 ms: never silent for the read time-out of kGuardLimits.
PeerScript Trickle(const std::string& reply) {
    PeerScript script;
    for (const char byte : reply) {
        script.push_back(Send(std::string(1, byte)));
        script.push_back(Pause(milliseconds(50)));
    }
    return script;
}

// The limits of every exchange that is not about a time-out: far beyond what
// it needs, also on a machine loaded with other tests, so that none of them
// runs into one. The rows about time-outs set the limit they run into.
const ExchangeLimits kGuardLimits{milliseconds(10'000), milliseconds(30'000)};

// One row holds the script the peer plays, the kind and the exact detail expected, and the limits
// of the exchange.
struct ReasonCase {
    const char* name;
    PeerScript script;
    FailureKind kind;
    std::u16string detail;
    // Defaults to kGuardLimits, so a row names limits only when it is about a time-out.
    ExchangeLimits limits = kGuardLimits;
};

// The entries and the amount are the same in every row; only the host and the limits differ.
OrFailure<ConversionOutcome> Query(std::u16string_view host, const ExchangeLimits& limits) {
    return QueryConversionResult(u"人民币 CNY", u"美元 USD", u"100", host, limits);
}

// The kind is compared as its number and the detail as UTF-8, so a mismatch shows both sides as a
// number and as UTF-8 text.
void ExpectFailure(const OrFailure<ConversionOutcome>& result, FailureKind kind,
                   std::u16string_view detail) {
    const auto* failure = std::get_if<ConversionFailure>(&result);
    ASSERT_NE(failure, nullptr) << "an outcome";
    EXPECT_EQ(static_cast<int>(failure->kind), static_cast<int>(kind));
    EXPECT_EQ(rtl::Utf16ToUtf8(failure->detail), rtl::Utf16ToUtf8(detail));
}

TEST(ConversionReasons, EachFailureOfTheReplyNamesItsCause) {
    // The expected detail names a limit of 512. With that limit, the brackets at offsets 0 to 511
    // open depths 1 to 512, and the one at offset 512 goes one deeper.
    const std::string deep = std::string(rtl::kJsonMaxDepth + 1, '[') + "]";
    const std::vector<ReasonCase> cases = {
        {"silence",
         {Hang()},
         FailureKind::TimedOut,
         u"read time-out: no byte of the reply within 300 ms",
         ExchangeLimits{milliseconds(300), milliseconds(10'000)}},
        {"a reply spread past the reply time-out", Trickle(Ok("{}")), FailureKind::TimedOut,
         u"reply time-out: the reply was not complete within 400 ms",
         ExchangeLimits{kGuardLimits.readTimeout, milliseconds(400)}},
        {"status 500", Answer("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"),
         FailureKind::Status, u"the service answered HTTP/1.1 500 Internal Server Error"},
        {"status 404 with the service's error body",
         Answer(Reply("HTTP/1.1 404 Not Found", R"({"errNum":9,"errMsg":"x","retData":[]})")),
         FailureKind::Status, u"the service answered HTTP/1.1 404 Not Found"},
        {"cut off inside the body",
         Answer("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"retData\":[]}"),
         FailureKind::Exchange, u"connection closed inside the reply body"},
        {"a body over the limit",
         Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(indy::kMaxBodyBytes + 1) +
                "\r\n\r\n"),
         FailureKind::Exchange, u"reply body larger than the limit of 16777216 bytes"},
        {"an empty body", Answer(Ok("")), FailureKind::NotJson,
         u"the reply is not JSON: the body is empty"},
        {"only blanks", Answer(Ok(" \r\n")), FailureKind::NotJson,
         u"the reply is not JSON: the body is only blanks"},
        {"an HTML page", Answer(Ok("\r\n<html><body>Service unavailable</body></html>")),
         FailureKind::NotJson,
         u"the reply is not JSON: at offset 2, found \"<html><body>Serv\"..."},
        {"JSON broken in the middle", Answer(Ok("{\"retData\":[1,2;3]}")), FailureKind::NotJson,
         u"the reply is not JSON: at offset 15, found \";3]}\""},
        {"a control character where a value starts", Answer(Ok("{\"retData\":\x01}")),
         FailureKind::NotJson, u"the reply is not JSON: at offset 11, found \"\\u0001}\""},
        {"JSON cut short", Answer(Ok("{\"retData\":[1,2")), FailureKind::NotJson,
         u"the reply is not JSON: it ends too early, at offset 15"},
        {"nesting past the depth limit", Answer(Ok(deep)), FailureKind::NotJson,
         u"the reply is not JSON: at offset 512, containers nest deeper than 512"},
        {"an array", Answer(Ok("[1,2,3,4,5,6,7]")), FailureKind::NoRetData,
         u"the reply is an array, not an object with retData"},
        {"no retData", Answer(Ok("{\"RetData\":[1,2,3,4,5,6,7]}")), FailureKind::NoRetData,
         u"the reply has no retData"},
        {"retData of another kind", Answer(Ok("{\"retData\":\"0123456\"}")), FailureKind::NoRetData,
         u"retData is a string, not an object or an array"},
        {"six entries", Answer(Ok("{\"retData\":[0,1,2,3,4,5]}")), FailureKind::ShortRetData,
         u"retData has 6 entries, of the 7 read"},
        {"one member", Answer(Ok("{\"retData\":{\"date\":\"2015-04-22\"}}")),
         FailureKind::ShortRetData, u"retData has 1 entry, of the 7 read"},
        {"errNum 0 and nothing in retData", Answer(Ok("{\"errNum\":0,\"retData\":[]}")),
         FailureKind::ShortRetData, u"retData has 0 entries, of the 7 read"},
        {"the service's error",
         Answer(Ok(R"({"errNum":4,"errMsg":"不支持的货币: TWD","retData":[]})")),
         FailureKind::ServiceError, u"the service reported error 4: 不支持的货币: TWD"},
        {"an error without retData or errMsg", Answer(Ok(R"({"errNum":"-1"})")),
         FailureKind::ServiceError, u"the service reported error -1"},
        {"an error message on two lines", Answer(Ok(R"({"errNum":7,"errMsg":"a\nb"})")),
         FailureKind::ServiceError, u"the service reported error 7: a\\u000Ab"},
    };
    // Each row gets a fresh peer and its own limits.
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer({c.script});
        ExpectFailure(Query(peer.Host(), c.limits), c.kind, c.detail);
    }
}

TEST(ConversionReasons, AUsableRetDataIsReadWhateverErrNumSays) {
    // errNum 3 is passed over because retData holds all seven entries. Read by position, entry 3
    // is the amount, 6 the converted amount and 5 the rate.
    LoopbackPeer peer(Ok(R"({"errNum":3,"errMsg":"odd","retData":[0,1,2,3,4,5,6]})"));
    const auto result = Query(peer.Host(), kGuardLimits);
    const auto* outcome = std::get_if<ConversionOutcome>(&result);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->ResultText, u"3人民币 可兑换6美元 \r\n汇率5");
}

TEST(ConversionReasons, NoConnectionNamesHostPortAndTheSystemsMessage) {
    const testing_support::RefusingPort nobody;
    const std::u16string host = nobody.Host();
    const auto result = Query(host, kGuardLimits);
    const auto* failure = std::get_if<ConversionFailure>(&result);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind, FailureKind::Unreachable);
    // The host is quoted as it was given, port included.
    const std::u16string lead = u"cannot connect to " + host + u": ";
    EXPECT_EQ(failure->detail.substr(0, lead.size()), lead);
    // The system's words follow, then its code in brackets.
    EXPECT_GT(failure->detail.size(), lead.size() + std::u16string(u"(error 1)").size());
    EXPECT_EQ(failure->detail.back(), u')');

    // A label longer than 63 characters is refused by the resolver itself,
    // so no name server is ever asked.
    const std::u16string name = std::u16string(64, u'a') + u".invalid";
    // A name that does not resolve has its own wording, still of kind Unreachable, with the
    // system's reason in the bracket that follows.
    const auto unresolved = Query(name + u":8631", kGuardLimits);
    const auto* notFound = std::get_if<ConversionFailure>(&unresolved);
    ASSERT_NE(notFound, nullptr);
    EXPECT_EQ(notFound->kind, FailureKind::Unreachable);
    const std::u16string resolveLead =
        u"cannot connect to " + name + u":8631: its name does not resolve (";
    EXPECT_EQ(notFound->detail.substr(0, resolveLead.size()), resolveLead);
}

TEST(ConversionReasons, AnEntryWithoutCodeIsRefusedBeforeAnyExchange) {
    // No peer is set up here: the entry without a code is refused before any connection is made,
    // and its failure is of kind Request.
    const auto result = QueryConversionResult(u"CNY", u"美元 USD", u"1", u"127.0.0.1:9");
    ExpectFailure(result, FailureKind::Request, u"a currency entry has no code");
}

}  // namespace
}  // namespace conversion
