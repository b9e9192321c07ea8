// Where the reply's bytes come from: a socket in the client, a buffer in tests
// and fuzzers. Everything that reads a reply works on this interface only.
#pragma once

#include <cstddef>

namespace indy {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Reads between 1 and `capacity` bytes into `buffer`, or returns 0 once the
    // peer has ended the stream. Throws EIdException on silence or failure.
    virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
};

}  // namespace indy
