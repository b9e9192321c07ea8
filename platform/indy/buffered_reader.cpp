/*
 * Keeps a window [start_, end_) of read-ahead bytes in a buffer that grows on demand. Fill
 * compacts the window to the front and appends one source read. Consume advances start_ and resets
 * both ends once the window is empty. Take hands out buffered bytes first and reads straight into
 * the caller's memory only when the window is empty.
 */
#include "platform/indy/buffered_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/indy/limits.h"

namespace indy {

std::size_t BufferedReader::Fill() {
    return Fill(kReadChunkBytes);
}

std::size_t BufferedReader::Fill(std::size_t count) {
    if (ended_) {
        return 0;
    }
    // Unread bytes move to the front before the buffer grows, which keeps it
    // near the size of what is still unread.
    if (start_ > 0) {
        std::memmove(buffer_.Data(), buffer_.Data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (capacity_ - end_ < count) {
        // Doubling keeps the number of reallocations logarithmic, and a larger request gets
        // exactly what it needs: with 16 bytes of capacity, 10 held and a count of 100, the new
        // size is 110.
        const std::size_t larger = std::max(2 * capacity_, end_ + count);
        rtl::LargeBuffer grown(larger);
        if (end_ > 0) {
            std::memcpy(grown.Data(), buffer_.Data(), end_);
        }
        buffer_ = std::move(grown);
        capacity_ = larger;
    }
    const std::size_t got = source_.Read(buffer_.Data() + end_, count);
    end_ += got;
    // ended_ never resets, so every later Fill and an empty Take return 0 without asking the
    // source again.
    if (got == 0) {
        ended_ = true;
    }
    return got;
}

void BufferedReader::Consume(std::size_t count) {
    start_ += std::min(count, end_ - start_);
    if (start_ == end_) {
        start_ = 0;
        end_ = 0;
    }
}

std::size_t BufferedReader::Take(char* destination, std::size_t count) {
    if (count == 0) {
        return 0;
    }
    if (start_ < end_) {
        const std::size_t taken = std::min(count, end_ - start_);
        std::memcpy(destination, buffer_.Data() + start_, taken);
        Consume(taken);
        return taken;
    }
    if (ended_) {
        return 0;
    }
    const std::size_t got = source_.Read(destination, count);
    if (got == 0) {
        ended_ = true;
    }
    return got;
}

}  // namespace indy
