/*
 * Finds the status line and the header lines of a reply in a byte buffer without copying them.
 * NextLine cuts one LF-ended line and flags any line that passes the limit. ParseHeaderBlock
 * splits each line into the caller's next slot until it meets the empty line. ParseReplyHead takes
 * the status line first, runs ParseHeaderBlock on the bytes after it and adds the two lengths. The
 * status line, code and length are set only once the whole head is present.
 */
#include "platform/indy/reply_head_parser.h"

#include <algorithm>
#include <climits>

#include "platform/indy/ascii_text.h"
#include "platform/indy/limits.h"

namespace indy {

namespace {

enum class LineScan { Line, Incomplete, TooLong };

// The line that starts at `from`, without its line end, and where the next
// one starts. An unfinished line is too long as soon as it can no longer end
// within the limit (one byte of slack for the CR before the LF).
LineScan NextLine(std::string_view bytes, std::size_t from, std::string_view& line,
                  std::size_t& next) {
    const std::string_view rest = bytes.substr(from);
    const std::size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) {
        // With a limit of N, N + 1 bytes without an LF may still be N bytes and a CR, so they wait
        // for more; N + 2 bytes can never fit.
        return rest.size() > kMaxLineBytes + 1 ? LineScan::TooLong : LineScan::Incomplete;
    }
    line = rest.substr(0, lf);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    next = from + lf + 1;
    return line.size() > kMaxLineBytes ? LineScan::TooLong : LineScan::Line;
}

HeaderLine SplitHeaderLine(std::string_view line) {
    HeaderLine header;
    // line is never empty here, because ParseHeaderBlock ends the block on an empty line before
    // splitting, so front() is valid.
    if (IsBlank(line.front())) {
        header.continuation = true;
        header.value = TrimBlanks(line);
        return header;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        header.name = TrimBlanks(line);
        return header;
    }
    header.name = TrimBlanks(line.substr(0, colon));
    header.value = TrimBlanks(line.substr(colon + 1));
    return header;
}

int StatusCodeOf(std::string_view statusLine) {
    const std::size_t firstSpace = statusLine.find(' ');
    if (firstSpace == std::string_view::npos) {
        return 0;
    }
    std::string_view field = statusLine.substr(firstSpace + 1);
    field = field.substr(0, field.find(' '));
    // Example: "HTTP/1.1 200.5 OK" gives the field "200.5", cut to "200"; "HTTP/1.1 404 Not Found"
    // gives "404".
    field = field.substr(0, field.find('.'));
    const auto code = ParseDecimal(field, INT_MAX);
    // A field that does not parse gives 0, the same as a status line with no space.
    return code && *code <= INT_MAX ? static_cast<int>(*code) : 0;
}

}  // namespace

ParseStatus ParseHeaderBlock(std::string_view bytes, std::span<HeaderLine> slots,
                             HeaderBlock& block) {
    block = HeaderBlock{};
    // The smaller of the slots given and kMaxHeaderLines bounds the lines.
    const std::size_t maxLines = std::min(slots.size(), kMaxHeaderLines);
    std::size_t at = 0;
    for (;;) {
        std::string_view line;
        std::size_t next = 0;
        switch (NextLine(bytes, at, line, next)) {
            case LineScan::Incomplete:
                // A lone CR may still become the empty line; anything else
                // past the last slot is one line too many.
                if (block.lineCount == maxLines && bytes.size() > at && bytes.substr(at) != "\r") {
                    block.error = HeadError::TooManyHeaderLines;
                    return ParseStatus::Error;
                }
                // Nothing is kept between calls: the caller returns with more bytes and parsing
                // restarts at the first line.
                return ParseStatus::NeedMore;
            case LineScan::TooLong:
                block.error = HeadError::LineTooLong;
                return ParseStatus::Error;
            case LineScan::Line:
                break;
        }
        if (line.empty()) {
            // length runs through the LF of the empty line, so whatever follows the head starts at
            // bytes[length].
            block.length = next;
            return ParseStatus::Complete;
        }
        // Checked only once a further non-empty line appears, so a block that fills every slot and
        // then ends still completes.
        if (block.lineCount == maxLines) {
            block.error = HeadError::TooManyHeaderLines;
            return ParseStatus::Error;
        }
        slots[block.lineCount++] = SplitHeaderLine(line);
        at = next;
    }
}

ParseStatus ParseReplyHead(std::string_view bytes, std::span<HeaderLine> slots, ReplyHead& head) {
    head = ReplyHead{};
    std::string_view statusLine;
    std::size_t next = 0;
    switch (NextLine(bytes, 0, statusLine, next)) {
        case LineScan::Incomplete:
            return ParseStatus::NeedMore;
        case LineScan::TooLong:
            head.headers.error = HeadError::LineTooLong;
            return ParseStatus::Error;
        case LineScan::Line:
            break;
    }
    // The block is parsed from just past the status line, so its length is relative to that point
    // and is added back below.
    const ParseStatus status = ParseHeaderBlock(bytes.substr(next), slots, head.headers);
    if (status != ParseStatus::Complete) {
        return status;
    }
    head.statusLine = statusLine;
    head.statusCode = StatusCodeOf(statusLine);
    head.length = next + head.headers.length;
    return ParseStatus::Complete;
}

}  // namespace indy
