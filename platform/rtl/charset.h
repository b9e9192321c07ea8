// Decoding of byte texts by character-set name, as the HTTP client needs it
// for reply bodies. It never fails: a name that matches no set, or a set that
// the system cannot convert, gives one character per byte (ISO-8859-1).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/text_decoder.h"

namespace rtl {

// Names and aliases of the IANA registry are matched without regard to case.
// UTF-8, UTF-16 (LE, BE, and unmarked, which honours a byte-order mark and is
// big-endian without one), UTF-7 and US-ASCII are decoded here; the other sets
// go through the system's conversion (iconv on POSIX, code pages on Windows).
// A byte-order mark stays in the text as U+FEFF unless the caller removed it.
std::u16string DecodeText(std::string_view bytes, std::string_view charsetName);

// A decoder that takes the text piece by piece, for the sets that need no
// look at the whole text: ISO-8859-1, US-ASCII and UTF-8 (by any of their
// names). Nothing for the others, which DecodeText takes whole. It writes
// into `text` what DecodeText gives for the same bytes; `room` and `most`
// as for TextWriter (text_writer.h). In these sets no byte gives more than
// one code unit, so a text's bytes are the most code units it can come to.
std::unique_ptr<TextDecoder> PieceByPieceDecoder(std::string_view charsetName, std::u16string& text,
                                                 std::size_t room, std::size_t most);

// True when `charsetName` names a set that DecodeText can really convert.
bool IsSupportedCharset(std::string_view charsetName);

}  // namespace rtl
