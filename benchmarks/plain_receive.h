// The physical limit of reading a reply here: one connection, the request
// sent, then nothing but recv into a buffer until the server closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Returns the number of bytes received; `buffer` is reused between calls.
std::size_t ReceiveAll(std::uint16_t port, std::string_view request, std::vector<char>& buffer);

}  // namespace bench
