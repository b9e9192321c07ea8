#include "platform/indy/reply_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/indy/ascii_text.h"
#include "platform/indy/body_charset.h"
#include "platform/indy/body_framing.h"
#include "platform/indy/buffered_reader.h"
#include "platform/indy/head_reader.h"
#include "platform/indy/header_list.h"
#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "platform/indy/status_rule.h"

namespace indy {

namespace {

// A length body from this size on gets the room of its whole text at once.
constexpr std::uint64_t kTextReservedFrom = 4 * 1024 * 1024;

bool AsksToClose(const HeaderList& headers) {
    for (const char* name : {"Connection", "Proxy-Connection"}) {
        if (EqualsIgnoringCase(TrimBlanks(headers.Find(name).value_or("")), "close")) {
            return true;
        }
    }
    return false;
}

}  // namespace

ReplyOutcome ReadReply(ByteSource& source, std::u16string& text) {
    BufferedReader reader(source);
    HeaderList headers;
    ReceivedStatus status = ReadReplyHead(reader, headers);
    for (std::size_t interim = 0; status.code == kStatusContinue; ++interim) {
        if (interim == kMaxInterimReplies) {
            throw EIdException("too many interim replies");
        }
        headers = HeaderList{};
        status = ReadReplyHead(reader, headers);
    }

    const StatusRule rule = RuleForStatus(status.code);
    ReplyOutcome outcome;
    BodyBytes body;
    bool decoded = false;
    if (rule.hasBody) {
        // A length body whose headers decide its set turns into text as it
        // arrives. The text's room is taken at once for a large body, which
        // would otherwise be copied as it grows, and grows with a small one,
        // so that a short body announced and never sent costs little.
        const BodyFraming framing = SelectFraming(headers);
        std::unique_ptr<rtl::TextDecoder> decoder;
        if (framing.kind == BodyFraming::Kind::Length) {
            const std::uint64_t length = framing.length;
            const auto most =
                static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaxBodyBytes));
            decoder = PieceByPieceBodyDecoder(
                headers, text, length >= kTextReservedFrom && length <= kMaxBodyBytes ? most : 0,
                most);
        }
        if (decoder) {
            ReadLengthBodyAsText(reader, framing.length, *decoder);
            decoder->Finish();
            decoded = true;
        } else {
            body = ReadBody(reader, headers, status.headerLines);
        }
    }

    outcome.statusCode = status.code;
    outcome.statusLine = ProtocolLineText(status.line);
    outcome.accepted = rule.accepted;
    outcome.closeConnection = AsksToClose(headers) || reader.SourceEnded();
    if (!decoded) {
        text = DecodeBody(body.View(), headers);
    }
    return outcome;
}

}  // namespace indy
