// The bytes of a reply body kept whole as they are read: room taken once for
// an announced length, or grown by doubling up to the body limit, and never
// filled with zeros before the bytes are read into it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/indy/body_sink.h"
#include "platform/rtl/large_buffer.h"

namespace indy {

class BodyBytes final : public BodySink {
  public:
    // Room for all `count` bytes, taken at once.
    void Expect(std::size_t count) override { Reserve(count); }
    // Room for all `count` bytes: it grows to hold them.
    std::span<char> Room(std::size_t count) override;
    void Commit(std::size_t count) override { size_ += count; }

    std::size_t Size() const { return size_; }
    std::string_view View() const { return std::string_view(data_.Data(), size_); }

  private:
    // Room for `count` bytes in all.
    void Reserve(std::size_t count);

    rtl::LargeBuffer data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace indy
