#include "platform/indy/body_sink.h"

#include <algorithm>
#include <cstring>

namespace indy {

std::size_t BodyReadBytes(std::size_t bodySize) {
    return bodySize >= kLargeBodyFromBytes ? kLargeBodyReadBytes : kBodyReadBytes;
}

void BodySink::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::span<char> room = Room(bytes.size());
        std::memcpy(room.data(), bytes.data(), room.size());
        Commit(room.size());
        bytes.remove_prefix(room.size());
    }
}

std::span<char> TextSink::Room(std::size_t count) {
    if (count > blockBytes_) {
        // At least doubled, so that a body read in ever larger reads (one
        // until the server closes) takes a new block only a few times.
        const std::size_t most =
            count >= kLargeBodyFromBytes ? kLargeBodyReadBytes : kBodyReadBytes;
        const std::size_t larger = std::min(std::max(count, 2 * blockBytes_), most);
        if (larger > blockBytes_) {
            // The bytes of the block have been decoded: nothing moves over.
            block_ = rtl::LargeBuffer(larger);
            blockBytes_ = larger;
        }
    }
    return std::span<char>(block_.Data(), std::min(count, blockBytes_));
}

void TextSink::Commit(std::size_t count) {
    decoder_.Feed(std::string_view(block_.Data(), count));
}

void TextSink::Append(std::string_view bytes) {
    decoder_.Feed(bytes);
}

}  // namespace indy
