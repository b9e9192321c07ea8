#include "platform/indy/body_bytes.h"

#include <algorithm>
#include <cstring>

#include "platform/indy/limits.h"

namespace indy {

namespace {

// The first room of a body whose length nobody announced.
constexpr std::size_t kFirstRoomBytes = 64 * 1024;

}  // namespace

void BodyBytes::Reserve(std::size_t count) {
    if (count <= capacity_) {
        return;
    }
    rtl::LargeBuffer larger(count);
    if (size_ > 0) {
        std::memcpy(larger.Data(), data_.Data(), size_);
    }
    data_ = std::move(larger);
    capacity_ = count;
}

std::span<char> BodyBytes::Room(std::size_t count) {
    if (capacity_ - size_ < count) {
        // Doubling, but not far past the limit: one byte over it is all a
        // reader needs to find that a body breaks it.
        const std::size_t doubled = std::max(kFirstRoomBytes, 2 * capacity_);
        Reserve(std::max(size_ + count, std::min(doubled, kMaxBodyBytes + 1)));
    }
    return std::span<char>(data_.Data() + size_, count);
}

}  // namespace indy
