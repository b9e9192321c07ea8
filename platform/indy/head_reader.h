// Reading a reply head and a trailer block off the buffered reader, through
// the reply head parser, into a header list.
#pragma once

#include <cstddef>
#include <string>

#include "platform/indy/buffered_reader.h"
#include "platform/indy/header_list.h"

namespace indy {

struct ReceivedStatus {
    int code = 0;
    std::string line;             // the status line's bytes, without its line end
    std::size_t headerLines = 0;  // lines of the header block, continuations included
};

// One status line and its headers; `headers` receives the header lines.
// Throws EIdException when the stream ends first or a limit is exceeded.
ReceivedStatus ReadReplyHead(BufferedReader& reader, HeaderList& headers);

// The trailer lines after the last chunk, up to the empty line, appended to
// `headers`; together with the head's lines at most kMaxHeaderLines.
void ReadTrailerBlock(BufferedReader& reader, HeaderList& headers, std::size_t headLines);

}  // namespace indy
