#include "tests/hostile/allocation_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace hostile_tests {

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

// Every block carries its size in front, at a distance that keeps the
// caller's part aligned as operator new must.
constexpr std::size_t kPrefix = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kPrefix);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = held.fetch_add(size) + size;
    std::size_t seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(block) + kPrefix;
}

void* AllocateOrNull(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Release(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - kPrefix;
    held.fetch_sub(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

std::size_t HeldBytes() {
    return held.load();
}

AllocationMeter::AllocationMeter() : start_(held.load()) {
    peak.store(start_);
}

std::size_t AllocationMeter::PeakGrowth() const {
    const std::size_t highest = peak.load();
    return highest > start_ ? highest - start_ : 0;
}

}  // namespace hostile_tests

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
