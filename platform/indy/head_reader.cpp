#include "platform/indy/head_reader.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "platform/indy/reply_head_parser.h"

namespace indy {

namespace {

using HeaderSlots = std::array<HeaderLine, kMaxHeaderLines>;

[[noreturn]] void ThrowFor(HeadError error) {
    switch (error) {
        case HeadError::LineTooLong:
            throw EIdException("reply line longer than the limit");
        case HeadError::TooManyHeaderLines:
            throw EIdException("reply has more header lines than the limit");
        case HeadError::None:
            break;
    }
    throw EIdException("reply head is malformed");
}

// Reads until a line end arrives that the parser has not seen yet, or until
// the unfinished last line is too long to matter, so that the parser runs
// again only when its answer can have changed.
void FillUntilNewLineEnd(BufferedReader& reader) {
    const std::string_view before = reader.Available();
    const std::size_t lastLineStart =
        before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    for (;;) {
        const std::size_t got = reader.Fill();
        if (got == 0) {
            throw EIdException("connection closed inside the reply head");
        }
        const std::string_view available = reader.Available();
        if (available.substr(available.size() - got).find('\n') != std::string_view::npos) {
            return;
        }
        if (available.size() - lastLineStart > kMaxLineBytes + 1) {
            return;
        }
    }
}

// Runs `parse` over the unread bytes, reading more while it needs more, and
// consumes the bytes of what it parsed.
template <typename Parse>
void ParseFromReader(BufferedReader& reader, Parse parse) {
    for (;;) {
        HeadError error = HeadError::None;
        std::size_t length = 0;
        const ParseStatus status = parse(reader.Available(), error, length);
        if (status == ParseStatus::Complete) {
            reader.Consume(length);
            return;
        }
        if (status == ParseStatus::Error) {
            ThrowFor(error);
        }
        FillUntilNewLineEnd(reader);
    }
}

}  // namespace

ReceivedStatus ReadReplyHead(BufferedReader& reader, HeaderList& headers) {
    // The slots are views into the reader's buffer: they are copied into
    // `headers` before the bytes are consumed.
    auto slots = std::make_unique<HeaderSlots>();
    ReceivedStatus status;
    ParseFromReader(reader, [&](std::string_view bytes, HeadError& error, std::size_t& length) {
        ReplyHead head;
        const ParseStatus result = ParseReplyHead(bytes, *slots, head);
        error = head.headers.error;
        if (result == ParseStatus::Complete) {
            status.code = head.statusCode;
            status.line = std::string(head.statusLine);
            status.headerLines = head.headers.lineCount;
            headers.AddLines(std::span(*slots).first(head.headers.lineCount));
            length = head.length;
        }
        return result;
    });
    return status;
}

void ReadTrailerBlock(BufferedReader& reader, HeaderList& headers, std::size_t headLines) {
    auto slots = std::make_unique<HeaderSlots>();
    const std::size_t allowed = headLines < kMaxHeaderLines ? kMaxHeaderLines - headLines : 0;
    ParseFromReader(reader, [&](std::string_view bytes, HeadError& error, std::size_t& length) {
        HeaderBlock block;
        const ParseStatus result = ParseHeaderBlock(bytes, std::span(*slots).first(allowed), block);
        error = block.error;
        if (result == ParseStatus::Complete) {
            headers.AddLines(std::span(*slots).first(block.lineCount));
            length = block.length;
        }
        return result;
    });
}

}  // namespace indy
