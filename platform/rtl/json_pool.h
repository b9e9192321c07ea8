// The memory of one parsed document: bump allocation from 64 KiB chunks,
// released all at once with the document (a few chunks kept for the thread's
// next document). Many small blocks cut from a few
// chunks keep even a large document in the allocator's ordinary heap, whose
// pages are reused from one document to the next, instead of in large fresh
// mappings that fault in page by page.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/rtl/large_buffer.h"

namespace rtl::json_tree {

class Pool {
  public:
    Pool() = default;
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Copies `count` objects into the pool and returns where they now live.
    template <class T>
    T* Copy(const T* source, size_t count) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        if (count == 0) {
            return nullptr;
        }
        T* const block = static_cast<T*>(AllocateBytes(count * sizeof(T), alignof(T)));
        std::uninitialized_copy_n(source, count, block);
        return block;
    }

    // Room for `count` objects of T that the caller fills; Shrink can hand the
    // unused end back.
    template <class T>
    T* Allocate(size_t count) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        return static_cast<T*>(AllocateBytes(count * sizeof(T), alignof(T)));
    }

    // Keeps only the first `kept` of the `allocated` objects of `block`, which
    // the last allocation made; a block with a chunk of its own stays whole.
    template <class T>
    void Shrink(const T* block, size_t allocated, size_t kept) {
        ReleaseTail(block, (allocated - kept) * sizeof(T));
    }

  private:
    void* AllocateBytes(size_t bytes, size_t alignment);
    void ReleaseTail(const void* block, size_t bytes);

    std::vector<std::unique_ptr<std::byte[]>> chunks_;  // each kChunkBytes long
    std::vector<rtl::LargeBuffer> largeChunks_;
    std::vector<rtl::LargeBuffer> large_;  // blocks of their own
    std::byte* chunk_ = nullptr;
    size_t used_ = 0;
    size_t capacity_ = 0;
    // The last block cut from the current chunk, which alone can shrink.
    std::byte* last_ = nullptr;
};

}  // namespace rtl::json_tree
