// The reply head parser: the status line and the header block of an HTTP
// reply, taken from a byte buffer. It never allocates: header lines are views
// into the caller's buffer, written into the caller's slots. It keeps no state
// between calls; the caller calls again with the same bytes and more after a
// "need more" answer, and every call first resets all of its outputs.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace indy {

enum class ParseStatus { Complete, NeedMore, Error };

// Which limit a head broke (see limits.h).
enum class HeadError {
    None,
    LineTooLong,         // a line longer than kMaxLineBytes
    TooManyHeaderLines,  // more header lines than kMaxHeaderLines or the slots given
};

// One line of a header block. A line that begins with a space or a tab
// continues the header before it: it has no name, and its value is the
// line with blanks trimmed. A line without ":" is a name with an empty value.
struct HeaderLine {
    std::string_view name;
    std::string_view value;  // after the first ":", blanks trimmed from both ends
    bool continuation = false;
};

struct HeaderBlock {
    std::size_t lineCount = 0;  // slots filled
    std::size_t length = 0;     // bytes of the block, the closing empty line included
    HeadError error = HeadError::None;
};

struct ReplyHead {
    std::string_view statusLine;  // without its line end
    int statusCode = 0;           // 0 when the status line holds no number
    HeaderBlock headers;
    std::size_t length = 0;  // bytes of the whole head, the closing empty line included
};

// Lines end with LF; a CR right before it is not part of the line. Complete
// when the empty line that ends the block is in `bytes`.
ParseStatus ParseHeaderBlock(std::string_view bytes, std::span<HeaderLine> slots,
                             HeaderBlock& block);

// A status line, then a header block. The status code is the second field of
// the status line (fields are separated by single spaces) cut at its first
// ".", read as a decimal number.
ParseStatus ParseReplyHead(std::string_view bytes, std::span<HeaderLine> slots, ReplyHead& head);

}  // namespace indy
