#include "platform/indy/reply_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/indy/ascii_text.h"
#include "platform/indy/body_bytes.h"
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

// A length body from this size on gets the room of its whole text at once;
// a smaller one grows its room, so that a short body announced and never
// sent costs little.
constexpr std::uint64_t kTextReservedFrom = 4 * 1024 * 1024;

bool AsksToClose(const HeaderList& headers) {
    for (const char* name : {"Connection", "Proxy-Connection"}) {
        if (EqualsIgnoringCase(TrimBlanks(headers.Find(name).value_or("")), "close")) {
            return true;
        }
    }
    return false;
}

// A decoder into `text` for a body whose headers decide its set
// (PieceByPieceBodyDecoder), with room for a length body's text taken by its
// length. A chunked body's trailers join the headers before the body is
// decoded, so one whose head names no media type is kept whole: a trailer
// may still name it.
std::unique_ptr<rtl::TextDecoder> DecoderAsItArrives(const HeaderList& headers,
                                                     const BodyFraming& framing,
                                                     std::u16string& text) {
    switch (framing.kind) {
        case BodyFraming::Kind::Length: {
            const std::size_t most =
                static_cast<std::size_t>(std::min<std::uint64_t>(framing.length, kMaxBodyBytes));
            const std::size_t room =
                framing.length >= kTextReservedFrom && framing.length <= kMaxBodyBytes ? most : 0;
            return PieceByPieceBodyDecoder(headers, text, room, most);
        }
        case BodyFraming::Kind::Chunked:
            if (!headers.Find("Content-Type")) {
                return nullptr;
            }
            return PieceByPieceBodyDecoder(headers, text, 0, kMaxBodyBytes);
        case BodyFraming::Kind::Multipart:
        case BodyFraming::Kind::UntilClose:
            return PieceByPieceBodyDecoder(headers, text, 0, kMaxBodyBytes);
    }
    return nullptr;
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
    BodyBytes body;
    std::unique_ptr<rtl::TextDecoder> decoder;
    if (rule.hasBody) {
        const BodyFraming framing = SelectFraming(headers);
        decoder = DecoderAsItArrives(headers, framing, text);
        if (decoder) {
            TextSink sink(*decoder);
            ReadBody(reader, framing, headers, status.headerLines, sink);
            decoder->Finish();
        } else {
            ReadBody(reader, framing, headers, status.headerLines, body);
        }
    }

    ReplyOutcome outcome;
    outcome.statusCode = status.code;
    outcome.statusLine = ProtocolLineText(status.line);
    outcome.accepted = rule.accepted;
    outcome.closeConnection = AsksToClose(headers) || reader.SourceEnded();
    if (!decoder) {
        text = DecodeBody(body.View(), headers);
    }
    return outcome;
}

}  // namespace indy
