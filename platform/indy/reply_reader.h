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
    std::u16string text;  // the decoded body; empty when none was read
    // The server has ended the stream, or asked for the end by "Connection"
    // or "Proxy-Connection" "close".
    bool closeConnection = false;
};

// Throws EIdException when the reply is cut off, silent too long, or breaks
// a limit; a reply whose status is not accepted is an outcome, not a throw.
ReplyOutcome ReadReply(ByteSource& source);

}  // namespace indy
