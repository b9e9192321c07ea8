// One whole reply read off a byte source: interim replies skipped, the head,
// the body by its framing, and the body turned into text. It needs no socket,
// so tests and fuzzers drive it with any ByteSource.
#pragma once

#include <string>

#include "platform/indy/byte_source.h"

namespace indy {

struct ReplyOutcome {
    int statusCode = 0;
    std::u16string statusLine;  // bytes above 0x7F as U+FFFD
    bool accepted = false;
    // The server has ended the stream, or asked for the end by "Connection"
    // or "Proxy-Connection" "close".
    bool closeConnection = false;
};

// The decoded body goes into `text` (empty when none was read). Where the
// body turns into text as it arrives (PieceByPieceBodyDecoder), it is written
// over what `text` held and keeps its room (rtl::TextWriter); otherwise it
// replaces it. Throws EIdException when the reply is cut off, silent too
// long, or breaks a limit, leaving in `text` what was written so far; a reply
// whose status is not accepted is an outcome, not a throw.
ReplyOutcome ReadReply(ByteSource& source, std::u16string& text);

}  // namespace indy
