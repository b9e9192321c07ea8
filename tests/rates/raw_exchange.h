// Test support: bytes that no well-behaved client would send, and the first
// reply to them.
#pragma once

#include <string>
#include <string_view>

namespace rates::testing_support {

struct RawReply {
    int status = 0;
    std::string headers;
    std::string body;
};

// Connects to 127.0.0.1:port, sends `request` as it is and reads one reply
// framed by Content-Length. Throws std::runtime_error on a socket failure,
// on silence of 5 s, or when the server closes before a whole reply.
RawReply RawExchange(int port, std::string_view request);

}  // namespace rates::testing_support
