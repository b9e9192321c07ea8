// The bytes of the one request the client sends.
#pragma once

#include <string>
#include <string_view>

#include "platform/indy/url.h"

namespace indy {

// "GET target HTTP/1.1", then exactly Host, Accept, Accept-Encoding and
// User-Agent, then the empty line; every line ends with CR LF. No
// "Connection" header, and no "Cookie": a client makes one request, so a
// cookie a reply sets has no later request to go with.
std::string ComposeRequest(const HttpAddress& address, std::u16string_view userAgent);

}  // namespace indy
