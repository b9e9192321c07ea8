#include <sys/mman.h>

#include <cstdint>

#include "platform/rtl/large_buffer.h"

namespace rtl {

namespace {

// The size of a large page of the x86-64 and ARM64 Linux kernels; advice on
// a range that holds none of them changes nothing.
constexpr std::uintptr_t kLargePageBytes = 2 * 1024 * 1024;
// The allocator's bookkeeping in front of and inside a block it maps of its
// own (glibc: two words), which the block must leave room for.
constexpr std::size_t kAllocatorHeaderBytes = 32;

}  // namespace

std::size_t LargeAllocationBytes(std::size_t bytes) {
    if (bytes < kLargeBufferBytes) {
        return bytes;
    }
    const std::size_t pages = (bytes + kAllocatorHeaderBytes + kLargePageBytes - 1) / kLargePageBytes;
    return pages * kLargePageBytes - kAllocatorHeaderBytes;
}

LargeBuffer::LargeBuffer(std::size_t bytes)
    : block_(std::make_unique_for_overwrite<char[]>(LargeAllocationBytes(bytes))),
      data_(block_.get()) {
    AdviseLargeBuffer(data_, LargeAllocationBytes(bytes));
}

void AdviseLargeBuffer(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < kLargeBufferBytes) {
        return;
    }
    // Only the large pages of the buffer: those inside it, and the one it
    // starts in when no more than the allocator's header stands before it.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t pageStart = start & ~(kLargePageBytes - 1);
    const std::uintptr_t first = start - pageStart <= kAllocatorHeaderBytes
                                     ? pageStart
                                     : pageStart + kLargePageBytes;
    const std::uintptr_t last = (start + bytes) & ~(kLargePageBytes - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace rtl
