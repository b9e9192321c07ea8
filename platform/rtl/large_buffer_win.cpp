#include "platform/rtl/large_buffer.h"

namespace rtl {

// Windows maps large pages only for programs granted the right to lock
// memory; a buffer of ours keeps the system's usual pages.
void AdviseLargeBuffer(void*, std::size_t) {}

std::size_t LargeAllocationBytes(std::size_t bytes) {
    return bytes;
}

LargeBuffer::LargeBuffer(std::size_t bytes)
    : block_(std::make_unique_for_overwrite<char[]>(bytes)), data_(block_.get()) {}

}  // namespace rtl
