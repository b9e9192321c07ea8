// Exact-length and line reads on the buffered reader, bounded by the limits.
#pragma once

#include <cstddef>
#include <string>

#include "platform/indy/body_bytes.h"
#include "platform/indy/buffered_reader.h"

namespace indy {

// Appends exactly `count` bytes to `out`; EIdException when the stream ends first.
void TakeExactly(BufferedReader& reader, std::size_t count, BodyBytes& out);

// The next line without its line end (LF, with a CR right before it). False
// when the stream ends before a line end; EIdException for a line longer than
// kMaxLineBytes.
bool ReadLine(BufferedReader& reader, std::string& line);

}  // namespace indy
