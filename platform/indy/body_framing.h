// How the body of a reply is delimited, and one reader per kind of framing.
// Every reader stops at kMaxBodyBytes and fails beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/indy/body_sink.h"
#include "platform/indy/buffered_reader.h"
#include "platform/indy/header_list.h"

namespace indy {

struct BodyFraming {
    enum class Kind { Chunked, Length, Multipart, UntilClose };
    Kind kind = Kind::UntilClose;
    // For Length; a value above kMaxBodyBytes, however many digits it has,
    // stands as kMaxBodyBytes + 1, so that reading it fails before any byte.
    std::uint64_t length = 0;
    std::string boundary;  // for Multipart
};

// The first that applies: "Transfer-Encoding" containing "chunked" (any
// case); "Content-Length" holding a whole number; a multipart media type with
// a non-empty "boundary" parameter; else everything until the server closes.
// A multipart reply without a boundary has no closing delimiter to look for,
// so it is read until the server closes.
BodyFraming SelectFraming(const HeaderList& headers);

// Every reader fails the same way past kMaxBodyBytes.
[[noreturn]] void ThrowBodyTooLarge();

// Each reader puts the body's bytes into `sink` as they arrive, and fails
// before a byte past kMaxBodyBytes goes into it.

// Reads the body by `framing`, which its headers select. Chunked trailers
// are appended to `headers`; `headLines` is the number of header lines of
// the head, which the trailers share the header-line limit with.
void ReadBody(BufferedReader& reader, const BodyFraming& framing, HeaderList& headers,
              std::size_t headLines, BodySink& sink);

// The announced length is expected before the first byte.
void ReadLengthBody(BufferedReader& reader, std::uint64_t length, BodySink& sink);
void ReadUntilClose(BufferedReader& reader, BodySink& sink);
// Size lines in hexadecimal (anything from ";" on ignored, blanks trimmed),
// each followed by that many bytes and the end of their line; size 0 ends
// the chunks and the trailer lines follow, up to an empty line.
void ReadChunkedBody(BufferedReader& reader, HeaderList& headers, std::size_t headLines,
                     BodySink& sink);
// Up to and including the closing delimiter "--" boundary "--"; the rest of
// that line is read and dropped. What arrived, when the server closes first.
void ReadMultipartBody(BufferedReader& reader, std::string_view boundary, BodySink& sink);

}  // namespace indy
