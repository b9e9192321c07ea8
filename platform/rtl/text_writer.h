// Writing a long text front to back into a text the caller keeps, without
// filling it with zeros first. A caller who writes one text after another
// into the same one has its memory mapped once, not for every text: the new
// text is written over the earlier one where that one stood, and beyond it
// the code units gather in a small block on the stack, which goes into the
// text whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

class TextWriter {
  public:
    // Writes over `text`, keeping its room, and takes room for `room` code
    // units at once, so that a text of known length is never copied to grow.
    // `most`, when not 0, is the most code units the text can come to. A text
    // that outgrows its room doubles it while the room is below
    // kLargeRoomBytes; once it needs that much, it takes room for `most` at
    // once, which the system maps only as it is written, so that a large text
    // is copied to grow at most once and a text at its limit never needs
    // twice the room.
    TextWriter(std::u16string& text, std::size_t room, std::size_t most);
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void Put(char16_t unit) {
        if (overwritten_ < earlier_) {
            text_[overwritten_++] = unit;
            return;
        }
        if (used_ == kBlockUnits) {
            Flush();
        }
        block_[used_++] = unit;
    }

    // Each byte as the code unit of the same number.
    void PutBytes(std::string_view bytes);

    // The text is complete once this returns.
    void Finish();

  private:
    // Small enough to stay in the processor's first cache.
    static constexpr std::size_t kBlockUnits = 4096;
    static constexpr std::size_t kLargeRoomBytes = 4 * 1024 * 1024;

    void Flush();
    void Reserve(std::size_t units);

    std::u16string& text_;
    const std::size_t most_;
    // The length of the earlier text, which the new one is written over
    // first, and how much of it has been.
    std::size_t earlier_ = 0;
    std::size_t overwritten_ = 0;
    char16_t block_[kBlockUnits];
    std::size_t used_ = 0;
};

}  // namespace rtl
