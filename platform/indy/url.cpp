/*
 * Splits an http address into host, port and request target with plain finds on the text, then
 * turns the host and the target into wire bytes. The scheme check and the port parse are local
 * helpers, and every failure throws EIdException.
 */
#include "platform/indy/url.h"

#include "platform/indy/id_http.h"
#include "platform/indy/wire_text.h"

namespace indy {

namespace {

bool IsHttpScheme(std::u16string_view scheme) {
    constexpr std::u16string_view kHttp = u"http";
    if (scheme.size() != kHttp.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kHttp.size(); ++i) {
        const char16_t unit = scheme[i];
        // Only ASCII letters are folded, so "HTTP" and "hTtp" both match.
        const char16_t lower =
            (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
        if (lower != kHttp[i]) {
            return false;
        }
    }
    return true;
}

std::uint16_t ParsePort(std::u16string_view digits) {
    constexpr std::uint32_t kMaxPort = 65535;
    std::uint32_t port = 0;
    for (const char16_t unit : digits) {
        if (unit < u'0' || unit > u'9') {
            throw EIdException("the address has an invalid port");
        }
        port = port * 10 + static_cast<std::uint32_t>(unit - u'0');
        // The check runs after each digit, so the uint32 never overflows: the most it can hold
        // before the check is 65535*10+9.
        if (port > kMaxPort) {
            throw EIdException("the address has an invalid port");
        }
    }
    // An empty port, as in "h:/x", and port 0 are both rejected.
    if (digits.empty() || port == 0) {
        throw EIdException("the address has an invalid port");
    }
    return static_cast<std::uint16_t>(port);
}

}  // namespace

HttpAddress ParseHttpAddress(std::u16string_view url) {
    const std::size_t schemeEnd = url.find(u"://");
    if (schemeEnd == std::u16string_view::npos) {
        throw EIdException("the address has no scheme");
    }
    if (!IsHttpScheme(url.substr(0, schemeEnd))) {
        throw EIdException("the address's scheme is not http");
    }
    std::u16string_view rest = url.substr(schemeEnd + 3);
    // With no '#', find gives npos and substr(0, npos) keeps the whole rest.
    rest = rest.substr(0, rest.find(u'#'));
    const std::size_t queryMark = rest.find(u'?');
    const std::u16string_view beforeQuery = rest.substr(0, queryMark);
    const std::size_t pathStart = beforeQuery.find(u'/');
    // The authority ends at the first '/' before the query: in "h?x/y" that slash belongs to the
    // query, so the authority is "h".
    const std::u16string_view authority = beforeQuery.substr(0, pathStart);

    HttpAddress address;
    const std::size_t colon = authority.find(u':');
    address.host = WireBytes(authority.substr(0, colon));
    if (address.host.empty()) {
        throw EIdException("the address has no host");
    }
    if (colon != std::u16string_view::npos) {
        address.port = ParsePort(authority.substr(colon + 1));
    }

    std::u16string target(pathStart == std::u16string_view::npos ? u"/"
                                                                 : beforeQuery.substr(pathStart));
    if (queryMark != std::u16string_view::npos) {
        target += rest.substr(queryMark);
    }
    address.target = WireBytes(target);
    return address;
}

}  // namespace indy
