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
// time, which costs more than writing them. Only advice: nothing changes
// where the system takes none, or for buffers below kLargeBufferBytes.
void AdviseLargeBuffer(void* data, std::size_t bytes);

// `count` uninitialised bytes, with that advice.
inline std::unique_ptr<char[]> AllocateLargeBuffer(std::size_t count) {
    auto buffer = std::make_unique_for_overwrite<char[]>(count);
    AdviseLargeBuffer(buffer.get(), count);
    return buffer;
}

}  // namespace rtl
