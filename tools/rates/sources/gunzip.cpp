#include "tools/rates/sources/gunzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "tools/rates/book/daily_rates.h"

namespace rates {

namespace {

// zlib's window bits for a gzip wrapper around the deflate stream.
constexpr int kGzipWindowBits = 15 + 16;
constexpr std::size_t kPieceBytes = 64 * 1024;

}  // namespace

struct GzipInflater::Stream {
    z_stream z{};

    Stream() {
        if (inflateInit2(&z, kGzipWindowBits) != Z_OK) {
            throw RatesFormatError(0, "cannot start unpacking");
        }
    }
    ~Stream() { inflateEnd(&z); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

bool IsGzip(std::string_view bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

GzipInflater::GzipInflater(std::size_t maxBytes, Sink sink)
    : stream_(std::make_unique<Stream>()),
      maxBytes_(maxBytes),
      sink_(std::move(sink)),
      out_(kPieceBytes, '\0') {}

GzipInflater::~GzipInflater() = default;

void GzipInflater::Take(std::string_view packed) {
    z_stream& z = stream_->z;
    while (!packed.empty()) {
        if (memberEnded_) {
            // Another member follows the one that ended.
            if (inflateReset(&z) != Z_OK) {
                throw RatesFormatError(0, "damaged packed data");
            }
            memberEnded_ = false;
        }
        const std::size_t given =
            std::min<std::size_t>(packed.size(), std::numeric_limits<uInt>::max());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        z.avail_in = static_cast<uInt>(given);
        while (!memberEnded_) {
            z.next_out = reinterpret_cast<Bytef*>(out_.data());
            z.avail_out = static_cast<uInt>(out_.size());
            const int result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                throw RatesFormatError(0, "damaged packed data");
            }
            const std::size_t produced = out_.size() - z.avail_out;
            unpacked_ += produced;
            if (unpacked_ > maxBytes_) {
                throw RatesFormatError(0, "larger than " +
                                              std::to_string(maxBytes_ / (1024 * 1024)) +
                                              " MB once unpacked");
            }
            if (produced > 0) {
                sink_(std::string_view(out_.data(), produced));
            }
            memberEnded_ = result == Z_STREAM_END;
            // All input taken and all it gives written out: more input is needed.
            if (z.avail_in == 0 && z.avail_out > 0) {
                break;
            }
        }
        packed.remove_prefix(given - z.avail_in);
    }
}

void GzipInflater::Finish() {
    if (!memberEnded_) {
        throw RatesFormatError(0, "the packed data is cut off");
    }
}

}  // namespace rates
