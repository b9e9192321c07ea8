// Memory for the few large texts of a reply (its body, its text, the parsed
// document): each is written once from start to end and soon released.
#pragma once

#include <cstddef>
#include <memory>

namespace rtl {

// Below this a buffer is left as the allocator gives it.
inline constexpr std::size_t kLargeBufferBytes = 4 * 1024 * 1024;

// Tells the system that `bytes` at `data`, just allocated and not yet
// written, will all be written soon, so that it maps them in large pages
// (Linux: transparent huge pages) instead of faulting them in 4 KiB at a
// time, which costs more than writing them. Only advice, and only for the
// whole large pages inside the range: nothing changes where the system
// takes none, or for buffers below kLargeBufferBytes.
void AdviseLargeBuffer(void* data, std::size_t bytes);

// How many bytes to ask the allocator for when `bytes` are needed: from
// kLargeBufferBytes on, enough more that the block fills whole large pages,
// which the system then places on a large page's start (the allocator's few
// bytes of bookkeeping around it are the block's own), so that the advice
// covers all of it.
std::size_t LargeAllocationBytes(std::size_t bytes);

// Uninitialised bytes. From kLargeBufferBytes on they are mapped from the
// system on their own, in whole large pages and with the advice (on Linux);
// smaller ones come from the allocator.
class LargeBuffer {
  public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t bytes);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* Data() const { return data_; }

  private:
    void Release() noexcept;

    char* data_ = nullptr;
    std::size_t mapped_ = 0;  // bytes mapped from the system; 0 when allocated
};

}  // namespace rtl
