/*
 * Unpacks one whole zlib stream into a string, using a small wrapper that calls inflateEnd only
 * when inflateInit succeeded. Input is inflated in 16 KiB chunks, and each chunk is appended to
 * the result until the stream reports its end. Any zlib error, output beyond the limit, a pass
 * that makes no progress with no input left, or bytes after the stream's end gives nothing.
 */
#include "platform/vcl/style_inflate.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace vcl {
namespace {

// Owns an inflate stream from inflateInit to inflateEnd.
class InflateStream {
  public:
    InflateStream() { ready_ = inflateInit(&stream_) == Z_OK; }
    ~InflateStream() {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    bool Ready() const { return ready_; }
    z_stream& Get() { return stream_; }

  private:
    z_stream stream_{};
    bool ready_ = false;
};

}  // namespace

std::optional<std::string> InflateZlib(std::string_view packed, std::size_t limit) {
    // avail_in is a uInt, so input larger than UINT_MAX could not be handed to zlib in one piece.
    if (packed.size() > UINT_MAX) {
        return std::nullopt;
    }
    InflateStream inflater;
    if (!inflater.Ready()) {
        return std::nullopt;
    }
    z_stream& stream = inflater.Get();
    // zlib reads through a non-const pointer but does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    std::array<char, 16 * 1024> chunk{};
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            return std::nullopt;  // damaged, or cut short (Z_BUF_ERROR with no input left)
        }
        const std::size_t produced = chunk.size() - stream.avail_out;
        // The limit is checked before appending, so the result never exceeds it: with 250 KiB held
        // and a full 16 KiB chunk, 266 KiB is more than 256 KiB, so the result is nothing.
        if (out.size() + produced > limit) {
            return std::nullopt;
        }
        out.append(chunk.data(), produced);
        // A Z_OK pass that produces nothing after all input is consumed cannot reach the stream's
        // end, so the input counts as cut short.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            return std::nullopt;
        }
    }
    // Bytes left after the stream's end mean the input is more than one stream.
    if (stream.avail_in != 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace vcl
