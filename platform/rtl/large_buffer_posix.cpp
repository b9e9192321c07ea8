#include <sys/mman.h>

#include <cstdint>
#include <new>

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
    const std::size_t pages =
        (bytes + kAllocatorHeaderBytes + kLargePageBytes - 1) / kLargePageBytes;
    return pages * kLargePageBytes - kAllocatorHeaderBytes;
}

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kLargeBufferBytes) {
        return ::operator new(bytes);
    }
    // On a large page's start and in whole large pages, wherever the
    // allocator places it, so that the advice covers every byte.
    const std::size_t length = (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    void* const data = ::operator new (length, std::align_val_t{kLargePageBytes});
    AdviseLargeBuffer(data, length);
    return data;
}

void ReleaseLarge(void* data, std::size_t bytes) noexcept {
    if (bytes < kLargeBufferBytes) {
        ::operator delete(data);
    } else {
        ::operator delete (data, std::align_val_t{kLargePageBytes});
    }
}

void AdviseLargeBuffer(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < kLargeBufferBytes) {
        return;
    }
    // Only the large pages of the buffer: those inside it, and those it
    // starts or ends in when no more than the allocator's bookkeeping stands
    // beyond it there.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t end = start + bytes;
    const std::uintptr_t startPage = start & ~(kLargePageBytes - 1);
    const std::uintptr_t endPage = (end + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const std::uintptr_t first =
        start - startPage <= kAllocatorHeaderBytes ? startPage : startPage + kLargePageBytes;
    const std::uintptr_t last =
        endPage - end <= kAllocatorHeaderBytes ? endPage : endPage - kLargePageBytes;
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace rtl
