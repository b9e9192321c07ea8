// Memory for the few large texts of a reply (its body, its text, the parsed
// document): each is written once from start to end and soon released.
#pragma once

#include <cstddef>

namespace rtl {

// Below this a block is left as the allocator gives it.
inline constexpr std::size_t kLargeBufferBytes = 1024 * 1024;

// Tells the system that `bytes` at `data`, just allocated and not yet
// written, will all be written soon, so that it maps them in large pages
// (Linux: transparent huge pages) instead of faulting them in 4 KiB at a
// time, which costs more than writing them. Only advice, and only for the
// large pages of the range: nothing changes where the system takes none, or
// for blocks below kLargeBufferBytes.
void AdviseLargeBuffer(void* data, std::size_t bytes);

// How many bytes to ask the allocator for when `bytes` are needed: from
// kLargeBufferBytes on, enough more that the block fills whole large pages,
// which the system then places on a large page's start (the allocator's few
// bytes of bookkeeping around it are the block's own), so that the advice
// covers all of it.
std::size_t LargeAllocationBytes(std::size_t bytes);

// `bytes` uninitialised bytes through operator new; from kLargeBufferBytes
// on, in whole large pages of their own that carry the advice. Released
// with the same count.
void* AllocateLarge(std::size_t bytes);
void ReleaseLarge(void* data, std::size_t bytes) noexcept;

// For containers that may grow large, such as the parser's pending nodes.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateLarge(count * sizeof(T))); }
    void deallocate(T* data, std::size_t count) noexcept { ReleaseLarge(data, count * sizeof(T)); }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

// One block of AllocateLarge, owned.
class LargeBuffer {
  public:
    LargeBuffer() = default;
    explicit LargeBuffer(std::size_t bytes)
        : data_(static_cast<char*>(AllocateLarge(bytes))), bytes_(bytes) {}
    ~LargeBuffer() { ReleaseLarge(data_, bytes_); }
    LargeBuffer(LargeBuffer&& other) noexcept : data_(other.data_), bytes_(other.bytes_) {
        other.data_ = nullptr;
        other.bytes_ = 0;
    }
    LargeBuffer& operator=(LargeBuffer&& other) noexcept {
        if (this != &other) {
            ReleaseLarge(data_, bytes_);
            data_ = other.data_;
            bytes_ = other.bytes_;
            other.data_ = nullptr;
            other.bytes_ = 0;
        }
        return *this;
    }
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    char* Data() const { return data_; }

  private:
    char* data_ = nullptr;
    std::size_t bytes_ = 0;
};

}  // namespace rtl
