#include "platform/indy/body_framing.h"

#include <string>

#include "platform/indy/ascii_text.h"
#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "platform/indy/media_type.h"
#include "platform/indy/reader_lines.h"

namespace indy {

void ThrowBodyTooLarge() {
    throw EIdException("reply body larger than the limit of " + std::to_string(kMaxBodyBytes) +
                       " bytes");
}

BodyFraming SelectFraming(const HeaderList& headers) {
    BodyFraming framing;
    if (ContainsIgnoringCase(headers.Find("Transfer-Encoding").value_or(""), "chunked")) {
        framing.kind = BodyFraming::Kind::Chunked;
        return framing;
    }
    if (const auto contentLength = headers.Find("Content-Length")) {
        if (const auto length = ParseDecimal(TrimBlanks(*contentLength), kMaxBodyBytes)) {
            framing.kind = BodyFraming::Kind::Length;
            framing.length = *length;
            return framing;
        }
    }
    const MediaType media = ParseMediaType(headers.Find("Content-Type").value_or(""));
    const std::string_view boundary = media.Parameter("boundary").value_or("");
    if (media.type == "multipart" && !boundary.empty()) {
        framing.kind = BodyFraming::Kind::Multipart;
        framing.boundary = boundary;
    }
    return framing;
}

std::string ReadBody(BufferedReader& reader, HeaderList& headers, std::size_t headLines) {
    const BodyFraming framing = SelectFraming(headers);
    switch (framing.kind) {
        case BodyFraming::Kind::Chunked:
            return ReadChunkedBody(reader, headers, headLines);
        case BodyFraming::Kind::Length:
            return ReadLengthBody(reader, framing.length);
        case BodyFraming::Kind::Multipart:
            return ReadMultipartBody(reader, framing.boundary);
        case BodyFraming::Kind::UntilClose:
            return ReadUntilClose(reader);
    }
    return ReadUntilClose(reader);
}

std::string ReadLengthBody(BufferedReader& reader, std::uint64_t length) {
    if (length > kMaxBodyBytes) {
        ThrowBodyTooLarge();
    }
    std::string body;
    TakeExactly(reader, static_cast<std::size_t>(length), body);
    return body;
}

std::string ReadUntilClose(BufferedReader& reader) {
    std::string body;
    for (;;) {
        const std::string_view available = reader.Available();
        if (body.size() + available.size() > kMaxBodyBytes) {
            ThrowBodyTooLarge();
        }
        body.append(available);
        reader.Consume(available.size());
        if (reader.Fill() == 0) {
            return body;
        }
    }
}

}  // namespace indy
