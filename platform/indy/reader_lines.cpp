/*
 * Reads an exact number of bytes or one line from a BufferedReader. TakeExactly lets the reader
 * fill the sink's own room. TakeExactlyReadingAhead fills the reader's buffer and copies out of
 * it. ReadLine gathers buffered bytes up to an LF, refilling as it goes.
 */
#include "platform/indy/reader_lines.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"

namespace indy {

void TakeExactly(BufferedReader& reader, std::size_t count, BodySink& sink) {
    // The sink is asked for no more room than is still owed, so it never gets more than count
    // bytes. A count of 0 does nothing.
    for (std::size_t taken = 0; taken < count;) {
        const std::span<char> room = sink.Room(count - taken);
        const std::size_t got = reader.Take(room.data(), room.size());
        // Zero from Take means the stream ended. Bytes already committed stay in the sink.
        if (got == 0) {
            throw EIdException("connection closed inside the reply body");
        }
        sink.Commit(got);
        taken += got;
    }
}

void TakeExactlyReadingAhead(BufferedReader& reader, std::size_t count, std::size_t readBytes,
                             BodySink& sink) {
    for (std::size_t left = count; left > 0;) {
        // The buffer is refilled only when it is empty, so bytes already there are used first.
        if (reader.Available().empty() && reader.Fill(readBytes) == 0) {
            throw EIdException("connection closed inside the reply body");
        }
        // Capping at what is left keeps bytes past this body, such as the next size line, in the
        // buffer.
        const std::string_view bytes = reader.Available().substr(0, left);
        sink.Append(bytes);
        reader.Consume(bytes.size());
        left -= bytes.size();
    }
}

bool ReadLine(BufferedReader& reader, std::string& line) {
    line.clear();
    for (;;) {
        const std::string_view available = reader.Available();
        const std::size_t lf = available.find('\n');
        const std::size_t taken = lf == std::string_view::npos ? available.size() : lf;
        // One byte of slack for the CR before the LF.
        if (line.size() + taken > kMaxLineBytes + 1) {
            throw EIdException("reply line longer than the limit");
        }
        line.append(available.substr(0, taken));
        if (lf != std::string_view::npos) {
            reader.Consume(lf + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // Checked again after the CR is dropped: a line one byte over the limit, not ending in
            // CR, passed the first check.
            if (line.size() > kMaxLineBytes) {
                throw EIdException("reply line longer than the limit");
            }
            return true;
        }
        reader.Consume(taken);
        // When the stream ends mid-line, false is returned and the partial bytes stay in line.
        if (reader.Fill() == 0) {
            return false;
        }
    }
}

}  // namespace indy
