// Writing a long text front to back without filling it with zeros first:
// the code units gather in a small block on the stack, which goes into the
// text whole. The text's room is taken once, for the most it can hold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/rtl/large_buffer.h"

namespace rtl {

class TextWriter {
  public:
    // `capacity`: the most code units the text will hold.
    explicit TextWriter(std::size_t capacity) {
        // The text's block holds its code units and the terminating null.
        const std::size_t bytes = LargeAllocationBytes((capacity + 1) * sizeof(char16_t));
        text_.reserve(bytes / sizeof(char16_t) - 1);
        AdviseLargeBuffer(text_.data(), (text_.capacity() + 1) * sizeof(char16_t));
    }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void Put(char16_t unit) {
        if (used_ == kBlockUnits) {
            Flush();
        }
        block_[used_++] = unit;
    }

    // Each byte as the code unit of the same number.
    void PutBytes(std::string_view bytes) {
        while (!bytes.empty()) {
            if (used_ == kBlockUnits) {
                Flush();
            }
            const std::size_t count = std::min(bytes.size(), kBlockUnits - used_);
            char16_t* const out = block_ + used_;
            for (std::size_t i = 0; i < count; ++i) {
                out[i] = static_cast<unsigned char>(bytes[i]);
            }
            used_ += count;
            bytes.remove_prefix(count);
        }
    }

    std::u16string Finish() {
        Flush();
        return std::move(text_);
    }

  private:
    // Small enough to stay in the processor's first cache.
    static constexpr std::size_t kBlockUnits = 4096;

    void Flush() {
        text_.append(block_, used_);
        used_ = 0;
    }

    std::u16string text_;
    char16_t block_[kBlockUnits];
    std::size_t used_ = 0;
};

}  // namespace rtl
