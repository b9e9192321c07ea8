// The address the service listens on, written HOST:PORT ("127.0.0.1:8631",
// "[::1]:8631", "0.0.0.0:8631"); port 0 asks for any free port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rates {

struct ListenAddress {
    std::string host = "127.0.0.1";
    int port = 8631;
};

// Nothing for a text without a host, without a port, or with a port that
// is not a number from 0 to 65535. An IPv6 host is written in brackets,
// which are not part of `host`.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// HOST:PORT again, with brackets around a host that holds a colon.
std::string FormatListenAddress(const ListenAddress& address);

}  // namespace rates
