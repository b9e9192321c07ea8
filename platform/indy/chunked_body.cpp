/*
 * Decodes a chunked body. Each size line is read as hexadecimal, that many bytes pass from the
 * reader to the sink, and the line that ends the chunk is read and discarded. A zero-size chunk
 * leads to the trailer block, whose lines are appended to the headers.
 */
#include <optional>

#include "platform/indy/ascii_text.h"
#include "platform/indy/body_framing.h"
#include "platform/indy/head_reader.h"
#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "platform/indy/reader_lines.h"

namespace indy {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The chunk size of a size line; values above kMaxBodyBytes come back as
// kMaxBodyBytes + 1, however many digits they have. Nothing for a line that
// holds no hexadecimal number.
std::optional<std::size_t> ChunkSize(std::string_view line) {
    const std::string_view digits = TrimBlanks(line.substr(0, line.find(';')));
    if (digits.empty()) {
        return std::nullopt;
    }
    std::size_t size = 0;
    for (const char c : digits) {
        const int value = HexValue(c);
        if (value < 0) {
            return std::nullopt;
        }
        // Once the value passes kMaxBodyBytes it stops growing, so a line of many digits cannot
        // overflow size_t, and the remaining digits are still checked to be hexadecimal.
        if (size <= kMaxBodyBytes) {
            size = size * 16 + static_cast<std::size_t>(value);
        }
    }
    return size <= kMaxBodyBytes ? size : kMaxBodyBytes + 1;
}

}  // namespace

void ReadChunkedBody(BufferedReader& reader, HeaderList& headers, std::size_t headLines,
                     BodySink& sink) {
    std::string line;
    for (std::size_t bodySize = 0;;) {
        if (!ReadLine(reader, line)) {
            throw EIdException("connection closed inside a chunked body");
        }
        const auto size = ChunkSize(line);
        if (!size) {
            throw EIdException("chunk size is not a hexadecimal number");
        }
        if (*size == 0) {
            break;
        }
        // The check is written as a subtraction so it cannot overflow, and because bodySize never
        // exceeds kMaxBodyBytes the difference never wraps below zero.
        if (*size > kMaxBodyBytes - bodySize) {
            ThrowBodyTooLarge();
        }
        TakeExactlyReadingAhead(reader, *size, BodyReadBytes(bodySize), sink);
        bodySize += *size;
        if (!ReadLine(reader, line)) {
            throw EIdException("connection closed inside a chunked body");
        }
    }
    ReadTrailerBlock(reader, headers, headLines);
}

}  // namespace indy
