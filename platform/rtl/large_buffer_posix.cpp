#include <sys/mman.h>

#include <cstdint>

#include "platform/rtl/large_buffer.h"

namespace rtl {

namespace {

// The size of a large page of the x86-64 and ARM64 Linux kernels; advice on
// a range that holds none of them changes nothing.
constexpr std::uintptr_t kLargePageBytes = 2 * 1024 * 1024;

}  // namespace

void AdviseLargeBuffer(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < kLargeBufferBytes) {
        return;
    }
    // Only the whole large pages inside the buffer, so that no advice reaches
    // memory the buffer does not own.
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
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
