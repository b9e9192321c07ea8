// What one exchange through the real client gives, in a form that tables of
// cases can compare, and the scripts the tables use most.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_peer.h"

namespace indy_tests {

inline constexpr std::u16string_view kUserAgent =
    u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)";
// Long enough for any loopback reply, short enough that a client waiting for
// bytes that never come fails a case instead of stalling the run.
inline constexpr std::chrono::milliseconds kTestReadTimeout{3000};

struct Outcome {
    enum class Kind { Text, ProtocolFailure, NetworkFailure };
    Kind kind = Kind::Text;
    std::u16string text;  // the body, or the failure's ErrorMessage
    int errorCode = 0;
    std::u16string statusLine;

    static Outcome Success(std::u16string text) { return {Kind::Text, std::move(text), 0, {}}; }
    static Outcome Protocol(int code, std::u16string body = {}) {
        return {Kind::ProtocolFailure, std::move(body), code, {}};
    }
    static Outcome Network() { return {Kind::NetworkFailure, {}, 0, {}}; }
};

// Status lines are compared only where a case names one.
bool operator==(const Outcome& actual, const Outcome& expected);
void PrintTo(const Outcome& outcome, std::ostream* out);

// "http://HOST/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=AMOUNT"
std::u16string ConversionUrl(std::u16string_view host, std::u16string_view amount = u"100");

// One Get by a fresh client with the service's User-Agent.
Outcome Fetch(std::u16string_view url, std::chrono::milliseconds readTimeout = kTestReadTimeout);
// One Get of the conversion address against a peer that plays `script`.
Outcome FetchFrom(const testing_support::PeerScript& script,
                  std::chrono::milliseconds readTimeout = kTestReadTimeout);

// The reply, then an orderly close.
testing_support::PeerScript Reply(std::string bytes);
// The reply, then silence with the connection open: a client that waits for
// more than the reply holds fails by its read time-out.
testing_support::PeerScript ReplyThenHang(std::string bytes);

// A reply "HTTP/1.1 200 OK" with these header lines (each ending in CR LF)
// and a Content-Length body.
std::string OkReply(std::string_view headerLines, std::string_view body);

}  // namespace indy_tests
