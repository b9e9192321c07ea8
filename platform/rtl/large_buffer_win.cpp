#include <new>
#include <utility>

#include "platform/rtl/large_buffer.h"

namespace rtl {

// Windows maps large pages only for programs granted the right to lock
// memory; a buffer of ours keeps the system's usual pages and comes from the
// allocator at any size.
void AdviseLargeBuffer(void*, std::size_t) {}

std::size_t LargeAllocationBytes(std::size_t bytes) {
    return bytes;
}

LargeBuffer::LargeBuffer(std::size_t bytes) : data_(new char[bytes]) {}

LargeBuffer::~LargeBuffer() {
    Release();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void LargeBuffer::Release() noexcept {
    delete[] data_;
    data_ = nullptr;
    mapped_ = 0;
}

}  // namespace rtl
