#include "platform/indy/reply_reader.h"

#include <cstddef>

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

bool AsksToClose(const HeaderList& headers) {
    for (const char* name : {"Connection", "Proxy-Connection"}) {
        if (EqualsIgnoringCase(TrimBlanks(headers.Find(name).value_or("")), "close")) {
            return true;
        }
    }
    return false;
}

}  // namespace

ReplyOutcome ReadReply(ByteSource& source) {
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
    if (rule.hasBody) {
        body = ReadBody(reader, headers, status.headerLines);
    }

    ReplyOutcome outcome;
    outcome.statusCode = status.code;
    outcome.statusLine = ProtocolLineText(status.line);
    outcome.accepted = rule.accepted;
    outcome.closeConnection = AsksToClose(headers) || reader.SourceEnded();
    outcome.text = DecodeBody(body.View(), headers);
    return outcome;
}

}  // namespace indy
