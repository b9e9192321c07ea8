/*
 * Replaces every global operator new and delete of the program with malloc-based forms that write
 * the requested size in a header just before the pointer handed out. Each allocation adds that
 * size to a shared atomic count of held bytes and raises a shared peak. Each release reads the
 * header back and subtracts it. An AllocationMeter records the held count when it is made and
 * resets the peak to it, so PeakGrowth gives the highest rise since then. Because the peak is
 * global, making a second meter discards what an earlier one had seen.
 */
#include "tests/hostile/allocation_meter.h"

#ifdef _WIN32
#include <malloc.h>
#endif

#include <atomic>
#include <cstdlib>
#include <new>

namespace hostile_tests {

namespace {

// Sum of the requested sizes of all live blocks, without headers or allocator rounding.
std::atomic<std::size_t> held{0};
// Highest value held has reached since the last AllocationMeter was made.
std::atomic<std::size_t> peak{0};

// Every block carries its size in front, at a distance that keeps the
// caller's part aligned as operator new must.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

// fetch_add returns the old total, so adding size gives the new one. A failed
// compare_exchange_weak reloads seen, so the loop stops once the peak is at least now, whether
// this thread or another set it.
void Count(std::size_t size) {
    const std::size_t now = held.fetch_add(size) + size;
    std::size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

// A request for zero bytes still gets a block of kPrefix bytes, so each call returns a distinct
// pointer, and Count(0) leaves the totals unchanged.
void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kPrefix);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    Count(size);
    return static_cast<char*>(block) + kPrefix;
}

// The nothrow forms turn the bad_alloc from Allocate into a null return.
void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Only pointers from Allocate may come here; the header is found exactly kPrefix bytes back.
void Release(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - kPrefix;
    held.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

// Blocks of a stricter alignment (the client's large buffers) carry their
// size in front too, one alignment away so that the caller's part keeps it.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    // The header lives in the first align bytes, so align is raised to at least kPrefix to leave
    // room for a size_t there.
    const auto align = static_cast<std::size_t>(alignment) < kPrefix
                           ? kPrefix
                           : static_cast<std::size_t>(alignment);
    // Adds a whole alignment for the header, then rounds up to a multiple of it, which
    // aligned_alloc requires. With size 100 and alignment 64, 164 rounds up to 192.
    const std::size_t total = (size + align + align - 1) / align * align;
#ifdef _WIN32
    void* block = _aligned_malloc(total, align);
#else
    void* block = std::aligned_alloc(align, total);
#endif
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    Count(size);
    // The block starts on an align boundary, so block + align is aligned as the caller asked.
    return static_cast<char*>(block) + align;
}

// The alignment must match the one given at allocation, or the header is read from the wrong
// place.
void ReleaseAligned(void* pointer, std::align_val_t alignment) noexcept {
    if (pointer == nullptr) {
        return;
    }
    const auto align = static_cast<std::size_t>(alignment) < kPrefix
                           ? kPrefix
                           : static_cast<std::size_t>(alignment);
    void* block = static_cast<char*>(pointer) - align;
    held.fetch_sub(*static_cast<std::size_t*>(block));
#ifdef _WIN32
    _aligned_free(block);
#else
    std::free(block);
#endif
}

}  // namespace

std::size_t HeldBytes() {
    return held.load();
}

// Resetting the peak here throws away any earlier high point, so growth counts only from this
// moment.
AllocationMeter::AllocationMeter() : start_(held.load()) {
    peak.store(start_);
}

std::size_t AllocationMeter::PeakGrowth() const {
    const std::size_t highest = peak.load();
    // Held bytes can drop below start_ while the peak stays at start_, so this difference is never
    // negative. The guard returns 0 if another meter has reset the peak lower.
    return highest > start_ ? highest - start_ : 0;
}

}  // namespace hostile_tests

// The sized and nothrow deletes ignore their extra arguments; the size always comes from the
// header.
void* operator new(std::size_t size) {
    return hostile_tests::Allocate(size);
}
void* operator new[](std::size_t size) {
    return hostile_tests::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return hostile_tests::AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return hostile_tests::AllocateOrNull(size);
}
void operator delete(void* pointer) noexcept {
    hostile_tests::Release(pointer);
}
void operator delete[](void* pointer) noexcept {
    hostile_tests::Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    hostile_tests::Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    hostile_tests::Release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    hostile_tests::Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    hostile_tests::Release(pointer);
}
// The aligned forms have their own header offset, so they pair only with the aligned deletes
// below.
void* operator new(std::size_t size, std::align_val_t alignment) {
    return hostile_tests::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return hostile_tests::AllocateAligned(size, alignment);
}
void operator delete(void* pointer, std::align_val_t alignment) noexcept {
    hostile_tests::ReleaseAligned(pointer, alignment);
}
void operator delete[](void* pointer, std::align_val_t alignment) noexcept {
    hostile_tests::ReleaseAligned(pointer, alignment);
}
void operator delete(void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    hostile_tests::ReleaseAligned(pointer, alignment);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t alignment) noexcept {
    hostile_tests::ReleaseAligned(pointer, alignment);
}
