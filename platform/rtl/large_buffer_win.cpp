#include <new>

#include "platform/rtl/large_buffer.h"

namespace rtl {

// Windows maps large pages only for programs granted the right to lock
// memory; a block of ours keeps the system's usual pages and comes from the
// allocator at any size.
void AdviseLargeBuffer(void*, std::size_t) {}

std::size_t LargeAllocationBytes(std::size_t bytes) {
    return bytes;
}

void* AllocateLarge(std::size_t bytes) {
    return ::operator new(bytes);
}

void ReleaseLarge(void* data, std::size_t) noexcept {
    ::operator delete(data);
}

}  // namespace rtl
