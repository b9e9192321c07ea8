// An "http://" address taken apart into what the exchange needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace indy {

inline constexpr std::uint16_t kDefaultHttpPort = 80;

struct HttpAddress {
    std::string host;  // as written, in wire bytes (wire_text.h)
    std::uint16_t port = kDefaultHttpPort;
    std::string target;  // the request target, in wire bytes
};

// The scheme is the text before the first "://" and must be "http" in any
// letter case. After it, the first "#" starts a fragment, which is dropped
// wherever it stands (a "#" before any "?" ends the path and leaves no
// query). Of what remains, the query is everything after the first "?"; before
// it stand the host up to the first "/", an optional ":" and port (decimal,
// 1 to 65535), and the path, "/" when there is none. The target is the path,
// then "?" and the query when there is one; nothing is encoded or decoded
// but what WireBytes says. EIdException for another scheme, no host, or a
// port that is not a number in range.
HttpAddress ParseHttpAddress(std::u16string_view url);

}  // namespace indy
