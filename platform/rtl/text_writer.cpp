#include "platform/rtl/text_writer.h"

#include <algorithm>
#include <cstdint>

#include "platform/rtl/large_buffer.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace rtl {

namespace {

// From this many bytes on, a run widened over the earlier text goes straight
// to memory, past the caches (SSE2, which every x86-64 processor has): so
// long a text is not read again soon, and a store that bypasses the cache
// spares reading each line of the earlier text in before writing over it.
constexpr std::size_t kStreamedFromBytes = 64 * 1024;

void Widen(const char* bytes, std::size_t count, char16_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<unsigned char>(bytes[i]);
    }
}

void WidenOver(const char* bytes, std::size_t count, char16_t* out) {
#if defined(__SSE2__) || defined(_M_X64)
    if (count >= kStreamedFromBytes) {
        // Streaming stores need 16-byte lines; a code unit is 2 bytes long.
        std::size_t i = 0;
        const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(out) % 16;
        if (misaligned != 0) {
            i = (16 - misaligned) / sizeof(char16_t);
            Widen(bytes, i, out);
        }
        const __m128i zero = _mm_setzero_si128();
        for (; count - i >= 16; i += 16) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(in, zero));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(in, zero));
        }
        // Streamed stores are ordered with the others only behind a fence.
        _mm_sfence();
        Widen(bytes + i, count - i, out + i);
        return;
    }
#endif
    Widen(bytes, count, out);
}

}  // namespace

TextWriter::TextWriter(std::u16string& text, std::size_t room, std::size_t most)
    : text_(text), most_(most) {
    if (room > text_.capacity()) {
        // A new block: the earlier text would only be copied into it.
        text_.clear();
        Reserve(room);
    }
    earlier_ = text_.size();
}

void TextWriter::PutBytes(std::string_view bytes) {
    if (overwritten_ < earlier_) {
        const std::size_t count = std::min(bytes.size(), earlier_ - overwritten_);
        WidenOver(bytes.data(), count, text_.data() + overwritten_);
        overwritten_ += count;
        bytes.remove_prefix(count);
    }
    while (!bytes.empty()) {
        if (used_ == kBlockUnits) {
            Flush();
        }
        const std::size_t count = std::min(bytes.size(), kBlockUnits - used_);
        Widen(bytes.data(), count, block_ + used_);
        used_ += count;
        bytes.remove_prefix(count);
    }
}

void TextWriter::Finish() {
    Flush();
    if (overwritten_ < earlier_) {
        text_.resize(overwritten_);
    }
}

void TextWriter::Flush() {
    if (text_.capacity() - text_.size() < used_) {
        std::size_t wanted = std::max(text_.size() + used_, 2 * text_.capacity());
        if (most_ > 0 && wanted * sizeof(char16_t) >= kLargeRoomBytes) {
            wanted = std::max(text_.size() + used_, most_);
        }
        Reserve(wanted);
    }
    text_.append(block_, used_);
    used_ = 0;
}

// A larger room is a new block, advised before the text moves into it, so
// that the move itself writes it in large pages.
void TextWriter::Reserve(std::size_t units) {
    if (units <= text_.capacity()) {
        return;
    }
    // The text's block holds its code units and the terminating null. It
    // fills whole large pages, which the advice then covers, where that adds
    // at most an eighth: a block just past a large page's end would almost
    // double, and a body's heap is held to what its limits allow.
    const std::size_t exact = (units + 1) * sizeof(char16_t);
    const std::size_t whole = LargeAllocationBytes(exact);
    const std::size_t bytes = whole - exact <= exact / 8 ? whole : exact;
    std::u16string larger;
    larger.reserve(bytes / sizeof(char16_t) - 1);
    AdviseLargeBuffer(larger.data(), (larger.capacity() + 1) * sizeof(char16_t));
    larger.append(text_);
    text_.swap(larger);
}

}  // namespace rtl
