// Where the bytes of a body go as the readers of the framings take them off
// the connection: kept whole (BodyBytes), or turned into text at once
// (TextSink), so that every framing is read the same way for both.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/rtl/large_buffer.h"
#include "platform/rtl/text_decoder.h"

namespace indy {

// What one read of a body asks of the connection where its bytes pass
// through memory of the client's own on their way (TextSink's block, the
// reader's buffer for chunks): at most kBodyReadBytes, from the allocator's
// ordinary memory; once the body has shown itself large (kLargeBodyFromBytes
// announced or come), kLargeBodyReadBytes in large pages, enough to take at
// once all that a fast server has queued on the connection, whose receive
// buffer grows to some MiB. Read in small reads, a large body costs the
// client about half as much processor time again (BENCHMARKS.md §3).
inline constexpr std::size_t kBodyReadBytes = 256 * 1024;
inline constexpr std::size_t kLargeBodyFromBytes = 2 * 1024 * 1024;
inline constexpr std::size_t kLargeBodyReadBytes = 4 * 1024 * 1024;

// How much such a read asks when `bodySize` bytes of the body have come.
std::size_t BodyReadBytes(std::size_t bodySize);

class BodySink {
  public:
    virtual ~BodySink() = default;
    // The body has `count` bytes in all, announced before the first.
    virtual void Expect(std::size_t count) = 0;
    // Where the next bytes go: room for at least one and at most `count`.
    virtual std::span<char> Room(std::size_t count) = 0;
    // The first `count` bytes of the last Room are now the body's.
    virtual void Commit(std::size_t count) = 0;
    // Takes `bytes` that were read elsewhere; by default copied in through
    // Room and Commit.
    virtual void Append(std::string_view bytes);
};

// Hands the body's bytes to a decoder as they arrive, so that the body is
// never kept whole: they are read into a block, sized as BodyReadBytes says,
// and turned into text from there.
class TextSink final : public BodySink {
  public:
    explicit TextSink(rtl::TextDecoder& decoder) : decoder_(decoder) {}
    // The text's room was decided when its decoder was made.
    void Expect(std::size_t) override {}
    // The block grows to what is asked, up to kBodyReadBytes, and up to
    // kLargeBodyReadBytes when kLargeBodyFromBytes or more is asked.
    std::span<char> Room(std::size_t count) override;
    void Commit(std::size_t count) override;
    // Decoded where they are, never copied first.
    void Append(std::string_view bytes) override;

  private:
    rtl::TextDecoder& decoder_;
    rtl::LargeBuffer block_;
    std::size_t blockBytes_ = 0;
};

}  // namespace indy
