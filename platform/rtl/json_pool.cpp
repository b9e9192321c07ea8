#include "platform/rtl/json_pool.h"

#include "platform/rtl/large_buffer.h"

namespace rtl::json_tree {

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
// A block larger than this gets its own allocation, so that a chunk is never
// left mostly empty.
constexpr size_t kLargestPooledBlock = kChunkBytes / 4;
// A document that has filled this many chunks is a large one: its further
// chunks are large buffers of kLargeChunkBytes, mapped in large pages, so
// that a reply of megabytes does not fault its document in 4 KiB at a time.
constexpr size_t kSmallChunks = 16;
constexpr size_t kLargeChunkBytes = 8 * 1024 * 1024;

// Chunks of documents that are gone, kept for the thread's next documents:
// a reply read after another then writes into memory that is already mapped.
// Handed back to the allocator instead, chunks at the top of its heap go
// back to the system, and the next document faults them in again page by page.
constexpr size_t kSpareChunks = 4;

struct SpareChunks {
    std::unique_ptr<std::byte[]> chunks[kSpareChunks];
    size_t count = 0;
};

thread_local SpareChunks spare;

std::unique_ptr<std::byte[]> NewChunk() {
    if (spare.count > 0) {
        return std::move(spare.chunks[--spare.count]);
    }
    return std::make_unique_for_overwrite<std::byte[]>(kChunkBytes);
}

}  // namespace

Pool::~Pool() {
    for (std::unique_ptr<std::byte[]>& chunk : chunks_) {
        if (spare.count == kSpareChunks) {
            break;
        }
        spare.chunks[spare.count++] = std::move(chunk);
    }
}

// Every chunk is aligned for every fundamental type, so aligning the offset
// aligns the address.
void* Pool::AllocateBytes(size_t bytes, size_t alignment) {
    if (bytes > kLargestPooledBlock) {
        last_ = nullptr;
        return large_.emplace_back(bytes).Data();
    }
    size_t offset = (used_ + alignment - 1) & ~(alignment - 1);
    if (chunk_ == nullptr || offset + bytes > capacity_) {
        if (chunks_.size() < kSmallChunks) {
            chunks_.push_back(NewChunk());
            chunk_ = chunks_.back().get();
            capacity_ = kChunkBytes;
        } else {
            chunk_ =
                reinterpret_cast<std::byte*>(largeChunks_.emplace_back(kLargeChunkBytes).Data());
            capacity_ = kLargeChunkBytes;
        }
        offset = 0;
    }
    used_ = offset + bytes;
    last_ = chunk_ + offset;
    return last_;
}

void Pool::ReleaseTail(const void* block, size_t bytes) {
    if (block == last_) {
        used_ -= bytes;
    }
}

}  // namespace rtl::json_tree
