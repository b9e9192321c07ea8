// A read-ahead buffer over a byte source. The buffer holds only what callers
// have not consumed yet plus one read, so its size is bounded by what the
// readers on top of it accept before they fail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/indy/byte_source.h"

namespace indy {

class BufferedReader {
  public:
    explicit BufferedReader(ByteSource& source) : source_(source) {}

    // The bytes read ahead and not yet consumed.
    std::string_view Available() const;
    // Reads once more from the source and returns the number of new bytes at
    // the end of Available(); 0 once the source has ended.
    std::size_t Fill();
    void Consume(std::size_t count);
    // True once a read found the end of the stream.
    bool SourceEnded() const { return ended_; }

  private:
    ByteSource& source_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool ended_ = false;
};

}  // namespace indy
