// Helpers the fuzz targets share: turning fuzzer bytes into the text forms
// the code under test takes, and a byte source that hands a reply over in
// pieces the way a peer's segments arrive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/indy/byte_source.h"

namespace fuzzing {

// Each pair of bytes as one UTF-16 code unit, low byte first, so that
// unpaired surrogates and every other code unit can occur.
inline std::u16string CodeUnitsOf(std::span<const std::uint8_t> bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return text;
}

// A property the target checks does not hold: the fuzzer records the input.
inline void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Hands the bytes over in reads of `step` bytes at most (all at once for 0).
class PiecewiseSource : public indy::ByteSource {
  public:
    PiecewiseSource(std::span<const std::uint8_t> bytes, std::size_t step)
        : bytes_(bytes), step_(step == 0 ? bytes.size() : step) {}

    std::size_t Read(char* buffer, std::size_t capacity) override {
        const std::size_t count = std::min({capacity, step_, bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, count, reinterpret_cast<std::uint8_t*>(buffer));
        at_ += count;
        return count;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t step_;
    std::size_t at_ = 0;
};

}  // namespace fuzzing
