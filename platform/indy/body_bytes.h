// The bytes of a reply body as they are read: room taken once for an
// announced length, or grown by doubling up to the body limit, and never
// filled with zeros before the bytes are read into it.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rtl/large_buffer.h"

namespace indy {

class BodyBytes {
  public:
    // Room for `count` bytes in all, taken at once.
    void Reserve(std::size_t count);
    // Where the next `count` bytes go; room grows to hold them.
    char* Room(std::size_t count);
    // The first `count` bytes of the last Room are now the body's.
    void Commit(std::size_t count) { size_ += count; }
    void Append(std::string_view bytes);

    std::size_t Size() const { return size_; }
    std::string_view View() const { return std::string_view(data_.Data(), size_); }

  private:
    rtl::LargeBuffer data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace indy
