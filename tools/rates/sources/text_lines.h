// The lines of a text taken in pieces of any size, as a file is read or
// unpacked: each whole line goes on as soon as its end is in, and no more of
// the text is held than a line. Shared by the readers of CSV forms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/rates/book/daily_rates.h"

namespace rates {

// A CSV field or line without the spaces and tabs around it.
inline std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

class TextLines {
  public:
    explicit TextLines(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // Calls `takeLine(line)` for each line that `piece` completes, without
    // its LF, the CR before it and the first line's byte-order mark. The bound
    // counts the bytes of the line given, however the text is cut into
    // pieces. Throws RatesFormatError, naming the line, for a line over the
    // bound, as soon as that much of it is in.
    template <typename TakeLine>
    void Take(std::string_view piece, TakeLine&& takeLine) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                // A CR at the end of what has come may be the one before the
                // line's LF, which the bound does not count.
                const std::size_t allowed = maxLineBytes_ + (piece.back() == '\r' ? 1 : 0);
                if (partial_.size() + piece.size() - MarkBytes(piece) > allowed) {
                    throw TooLong(number_ + 1);
                }
                partial_.append(piece);
                taken_ += piece.size();
                return;
            }
            taken_ += end + 1;
            if (partial_.empty()) {
                takeLine(Line(piece.substr(0, end)));
            } else {
                partial_.append(piece.substr(0, end));
                takeLine(Line(partial_));
                partial_.clear();
            }
            piece.remove_prefix(end + 1);
        }
    }

    // Throws RatesFormatError when the text ends inside a line: anything but
    // blanks after the last line end is a line cut off, whose last field may
    // be a number cut short.
    void Finish() const {
        const std::string_view rest =
            std::string_view(partial_).substr(MarkBytes(std::string_view{}));
        if (rest.find_first_not_of(" \t\r") != std::string_view::npos) {
            throw RatesFormatError(number_ + 1,
                                   "the last line has no line end: the file is cut off");
        }
    }
    // The number of the last line given, from 1.
    std::size_t Number() const { return number_; }
    // The bytes taken so far.
    std::size_t Taken() const { return taken_; }

  private:
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // The bytes of a byte-order mark at the start of the first line, as far
    // as the text held and `piece` after it show.
    std::size_t MarkBytes(std::string_view piece) const {
        if (number_ != 0) {
            return 0;
        }
        std::string head = partial_.substr(0, kByteOrderMark.size());
        head.append(piece.substr(0, kByteOrderMark.size() - head.size()));
        return head.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    }

    std::string_view Line(std::string_view line) {
        ++number_;
        if (number_ == 1 && line.starts_with(kByteOrderMark)) {
            line.remove_prefix(kByteOrderMark.size());
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.size() > maxLineBytes_) {
            throw TooLong(number_);
        }
        return line;
    }

    RatesFormatError TooLong(std::size_t line) const {
        return RatesFormatError(line,
                                "a line longer than " + std::to_string(maxLineBytes_) + " bytes");
    }

    std::size_t maxLineBytes_;
    std::size_t number_ = 0;
    std::size_t taken_ = 0;
    std::string partial_;
};

}  // namespace rates
