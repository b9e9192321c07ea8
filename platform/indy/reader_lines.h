// Exact-length and line reads on the buffered reader, bounded by the limits.
#pragma once

#include <cstddef>
#include <string>

#include "platform/indy/body_sink.h"
#include "platform/indy/buffered_reader.h"

namespace indy {

// Puts exactly `count` bytes into `sink`; EIdException when the stream ends
// first. The bytes not read ahead go from the source straight into the sink.
void TakeExactly(BufferedReader& reader, std::size_t count, BodySink& sink);
// The same, for bytes that more of the reply follows closely (a chunk): they
// are read ahead in reads of `readBytes`, which bring the next chunks and
// their size lines too, and go into the sink from the reader's buffer.
void TakeExactlyReadingAhead(BufferedReader& reader, std::size_t count, std::size_t readBytes,
                             BodySink& sink);

// The next line without its line end (LF, with a CR right before it). False
// when the stream ends before a line end; EIdException for a line longer than
// kMaxLineBytes.
bool ReadLine(BufferedReader& reader, std::string& line);

}  // namespace indy
