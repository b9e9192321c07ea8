#include "platform/indy/buffered_reader.h"

#include <algorithm>

#include "platform/indy/limits.h"

namespace indy {

std::string_view BufferedReader::Available() const {
    return std::string_view(buffer_).substr(start_);
}

std::size_t BufferedReader::Fill() {
    if (ended_) {
        return 0;
    }
    // Dropping consumed bytes before growing keeps the buffer near the size of
    // what is still unread.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    const std::size_t before = buffer_.size();
    buffer_.resize(before + kReadChunkBytes);
    const std::size_t got = source_.Read(buffer_.data() + before, kReadChunkBytes);
    buffer_.resize(before + got);
    if (got == 0) {
        ended_ = true;
    }
    return got;
}

void BufferedReader::Consume(std::size_t count) {
    start_ += std::min(count, buffer_.size() - start_);
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
}

}  // namespace indy
