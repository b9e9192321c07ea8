// Limits of the HTTP client, so that a broken or hostile peer can neither hang
// nor exhaust the tool. Exceeding any of them fails the exchange.
#pragma once

#include <chrono>
#include <cstddef>

namespace indy {

inline constexpr std::size_t kMaxLineBytes = 64 * 1024;  // status, header, chunk-size line
inline constexpr std::size_t kMaxHeaderLines = 256;      // per header block, trailers included
inline constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;  // decoded body, any framing
inline constexpr std::chrono::milliseconds kDefaultReadTimeout{30'000};  // silence while reading
// The whole reply, from the request sent to its last byte. Without it a peer
// that sends a byte now and then, never silent for a read time-out, would
// keep the client reading for hours before a line or body limit ends it.
inline constexpr std::chrono::milliseconds kDefaultReplyTimeout{60'000};

// "100 Continue" replies skipped before the real one; without a bound a peer
// could keep the client reading interim replies for ever.
inline constexpr std::size_t kMaxInterimReplies = 16;
// Bytes asked of the socket in one read.
inline constexpr std::size_t kReadChunkBytes = 16 * 1024;

}  // namespace indy
