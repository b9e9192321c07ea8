// A read-ahead buffer over a byte source. The buffer holds only what callers
// have not consumed yet plus one read, so its size is bounded by what the
// readers on top of it accept before they fail. Bytes the callers take in
// bulk (a body) go straight from the source to them once the buffer is empty.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/indy/byte_source.h"
#include "platform/rtl/large_buffer.h"

namespace indy {

class BufferedReader {
  public:
    explicit BufferedReader(ByteSource& source) : source_(source) {}

    // The bytes read ahead and not yet consumed.
    std::string_view Available() const {
        return std::string_view(buffer_.Data() + start_, end_ - start_);
    }
    // Reads once more from the source, asking for up to `count` bytes
    // (kReadChunkBytes when not told), and returns the number of new bytes
    // at the end of Available(); 0 once the source has ended.
    std::size_t Fill(std::size_t count);
    std::size_t Fill();
    void Consume(std::size_t count);
    // Moves up to `count` bytes to `destination`: those read ahead, or else
    // the bytes of one read of the source, which may ask it for all of them.
    // 0 once the source has ended.
    std::size_t Take(char* destination, std::size_t count);
    // True once a read found the end of the stream.
    bool SourceEnded() const { return ended_; }

  private:
    ByteSource& source_;
    // In large pages once it reads ahead a large body's chunks.
    rtl::LargeBuffer buffer_;
    std::size_t capacity_ = 0;
    std::size_t start_ = 0;  // the first byte not consumed
    std::size_t end_ = 0;    // after the last byte read
    bool ended_ = false;
};

}  // namespace indy
