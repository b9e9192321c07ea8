// Unpacking gzip files (RFC 1952), as the shipped rates history is kept,
// piece by piece as they are read, so that neither the packed nor the
// unpacked text is ever held whole.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rates {

// The bytes begin as a gzip member does (1F 8B).
bool IsGzip(std::string_view bytes);

class GzipInflater {
  public:
    // Where the unpacked text goes, a piece at a time.
    using Sink = std::function<void(std::string_view piece)>;

    // Refuses unpacked text of more than `maxBytes`.
    GzipInflater(std::size_t maxBytes, Sink sink);
    ~GzipInflater();
    GzipInflater(const GzipInflater&) = delete;
    GzipInflater& operator=(const GzipInflater&) = delete;

    // The next packed bytes: one gzip member or several in a row. Throws
    // RatesFormatError for damaged data and for too much text.
    void Take(std::string_view packed);
    // The packed bytes have all come. Throws RatesFormatError when the last
    // member was cut off.
    void Finish();

  private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
    std::size_t maxBytes_;
    std::size_t unpacked_ = 0;
    bool memberEnded_ = false;
    Sink sink_;
    std::string out_;
};

}  // namespace rates
