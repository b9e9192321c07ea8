#include "platform/indy/body_framing.h"

#include <algorithm>
#include <memory>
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

BodyBytes ReadBody(BufferedReader& reader, HeaderList& headers, std::size_t headLines) {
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

BodyBytes ReadLengthBody(BufferedReader& reader, std::uint64_t length) {
    if (length > kMaxBodyBytes) {
        ThrowBodyTooLarge();
    }
    BodyBytes body;
    body.Reserve(static_cast<std::size_t>(length));
    TakeExactly(reader, static_cast<std::size_t>(length), body);
    return body;
}

void ReadLengthBodyAsText(BufferedReader& reader, std::uint64_t length, rtl::TextDecoder& decoder) {
    if (length > kMaxBodyBytes) {
        ThrowBodyTooLarge();
    }
    constexpr std::size_t kBlockBytes = 256 * 1024;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockBytes);
    for (auto left = static_cast<std::size_t>(length); left > 0;) {
        const std::size_t got = reader.Take(block.get(), std::min(left, kBlockBytes));
        if (got == 0) {
            throw EIdException("connection closed inside the reply body");
        }
        decoder.Feed(std::string_view(block.get(), got));
        left -= got;
    }
}

BodyBytes ReadUntilClose(BufferedReader& reader) {
    BodyBytes body;
    for (;;) {
        // Each read may bring as much as the body holds so far; reading up
        // to one byte past the limit shows a body that breaks it.
        const std::size_t room = kMaxBodyBytes + 1 - body.Size();
        const std::size_t wanted = std::min(room, std::max(kReadChunkBytes, body.Size()));
        const std::size_t got = reader.Take(body.Room(wanted), wanted);
        if (got == 0) {
            return body;
        }
        body.Commit(got);
        if (body.Size() > kMaxBodyBytes) {
            ThrowBodyTooLarge();
        }
    }
}

}  // namespace indy
