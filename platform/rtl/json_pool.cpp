#include "platform/rtl/json_pool.h"

namespace rtl::json_tree {

namespace {

constexpr size_t kChunkBytes = 64 * 1024;
// A block larger than this gets its own allocation, so that a chunk is never
// left mostly empty.
constexpr size_t kLargestPooledBlock = kChunkBytes / 4;

}  // namespace

// Chunks come from operator new[] and are aligned for every fundamental type,
// so aligning the offset aligns the address.
void* Pool::AllocateBytes(size_t bytes, size_t alignment) {
    if (bytes > kLargestPooledBlock) {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
        last_ = nullptr;
        return blocks_.back().get();
    }
    size_t offset = (used_ + alignment - 1) & ~(alignment - 1);
    if (chunk_ == nullptr || offset + bytes > capacity_) {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes));
        chunk_ = blocks_.back().get();
        capacity_ = kChunkBytes;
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
