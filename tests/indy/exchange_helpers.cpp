/*
 * Runs one Get through the real client and turns its result into an Outcome that case tables
 * compare with ==, and builds the addresses and peer scripts those tables use. Fetch sorts the
 * client's exceptions into three kinds. FetchFrom wraps Fetch around a loopback peer that lives
 * for that one exchange, and Reply, ReplyThenHang and OkReply assemble the bytes and endings the
 * peer plays.
 */
#include "tests/indy/exchange_helpers.h"

#include "platform/indy/id_http.h"
#include "platform/rtl/text.h"

namespace indy_tests {

using testing_support::PeerScript;

// Kind, text and error code must match. The status line is compared only when the expected Outcome
// has one, and Success, Protocol and Network never set one.
bool operator==(const Outcome& actual, const Outcome& expected) {
    return actual.kind == expected.kind && actual.text == expected.text &&
           actual.errorCode == expected.errorCode &&
           (expected.statusLine.empty() || actual.statusLine == expected.statusLine);
}

void PrintTo(const Outcome& outcome, std::ostream* out) {
    // Indexed by the enum's value, so this order must follow Kind: Text, ProtocolFailure,
    // NetworkFailure.
    constexpr const char* kKinds[] = {"text", "protocol failure", "network failure"};
    *out << kKinds[static_cast<int>(outcome.kind)] << " code=" << outcome.errorCode << " status=\""
         << rtl::Utf16ToUtf8(outcome.statusLine) << "\" text=[";
    for (const char16_t unit : outcome.text) {
        if (unit >= 0x20 && unit < 0x7F) {
            *out << static_cast<char>(unit);
        } else {
            *out << "\\u" << std::hex << static_cast<int>(unit) << std::dec;
        }
    }
    *out << "]";
}

std::u16string ConversionUrl(std::u16string_view host, std::u16string_view amount) {
    std::u16string url = u"http://";
    url += host;
    url += u"/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=";
    url += amount;
    return url;
}

Outcome Fetch(std::u16string_view url, std::chrono::milliseconds readTimeout) {
    indy::TIdHTTP http;
    http.Request.UserAgent = kUserAgent;
    http.ReadTimeout = readTimeout;
    try {
        return Outcome::Success(http.Get(url));
    } catch (const indy::EIdHTTPProtocolException& failure) {
        Outcome outcome = Outcome::Protocol(failure.ErrorCode, failure.ErrorMessage);
        // The failure's Message is kept as the status line, for cases that name one.
        outcome.statusLine = failure.Message;
        return outcome;
    } catch (const indy::EIdException&) {
        return Outcome::Network();
    }
}

Outcome FetchFrom(const PeerScript& script, std::chrono::milliseconds readTimeout) {
    testing_support::LoopbackPeer peer({script});
    return Fetch(ConversionUrl(peer.Host()), readTimeout);
}

PeerScript Reply(std::string bytes) {
    return {testing_support::Send(std::move(bytes)), testing_support::Close()};
}

PeerScript ReplyThenHang(std::string bytes) {
    return {testing_support::Send(std::move(bytes)), testing_support::Hang()};
}

// Content-Length counts the body's bytes; for example, body "{}" gives "Content-Length: 2".
// Nothing is added between headerLines and it, so each of those lines must already end in CR LF.
std::string OkReply(std::string_view headerLines, std::string_view body) {
    return "HTTP/1.1 200 OK\r\n" + std::string(headerLines) +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace indy_tests
