#include "platform/indy/body_framing.h"

#include <algorithm>
#include <span>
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

void ReadBody(BufferedReader& reader, const BodyFraming& framing, HeaderList& headers,
              std::size_t headLines, BodySink& sink) {
    switch (framing.kind) {
        case BodyFraming::Kind::Chunked:
            ReadChunkedBody(reader, headers, headLines, sink);
            return;
        case BodyFraming::Kind::Length:
            ReadLengthBody(reader, framing.length, sink);
            return;
        case BodyFraming::Kind::Multipart:
            ReadMultipartBody(reader, framing.boundary, sink);
            return;
        case BodyFraming::Kind::UntilClose:
            ReadUntilClose(reader, sink);
            return;
    }
    ReadUntilClose(reader, sink);
}

void ReadLengthBody(BufferedReader& reader, std::uint64_t length, BodySink& sink) {
    if (length > kMaxBodyBytes) {
        ThrowBodyTooLarge();
    }
    sink.Expect(static_cast<std::size_t>(length));
    TakeExactly(reader, static_cast<std::size_t>(length), sink);
}

void ReadUntilClose(BufferedReader& reader, BodySink& sink) {
    for (std::size_t size = 0;;) {
        // Each read may bring as much as the body holds so far; reading up
        // to one byte past the limit shows a body that breaks it.
        const std::size_t wanted =
            std::min(kMaxBodyBytes + 1 - size, std::max(kReadChunkBytes, size));
        const std::span<char> room = sink.Room(wanted);
        const std::size_t got = reader.Take(room.data(), room.size());
        if (got == 0) {
            return;
        }
        if (got > kMaxBodyBytes - size) {
            ThrowBodyTooLarge();
        }
        sink.Commit(got);
        size += got;
    }
}

}  // namespace indy
