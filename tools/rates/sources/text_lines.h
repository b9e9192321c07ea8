// The lines of a text taken in pieces of any size, as a file is read or
// unpacked: each whole line goes on as soon as its end is in, and no more of
// the text is held than a line. Shared by the readers of CSV forms.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/rates/book/daily_rates.h"

namespace rates {

class TextLines {
  public:
    explicit TextLines(std::size_t maxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // Calls `takeLine(line)` for each line that `piece` completes, without
    // its LF, its CR and the first line's byte-order mark. Throws
    // RatesFormatError, naming the line, for a line over the bound.
    template <typename TakeLine>
    void Take(std::string_view piece, TakeLine&& takeLine) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                if (partial_.size() + piece.size() > maxLineBytes_) {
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

    // Gives the text after the last line end, if any, as a last line.
    template <typename TakeLine>
    void Finish(TakeLine&& takeLine) {
        if (!partial_.empty()) {
            takeLine(Line(partial_));
            partial_.clear();
        }
    }
    // The text after the last line end, which waits for its line end.
    const std::string& Rest() const { return partial_; }
    // The number of the last line given, from 1.
    std::size_t Number() const { return number_; }
    // The bytes taken so far.
    std::size_t Taken() const { return taken_; }

  private:
    std::string_view Line(std::string_view line) {
        ++number_;
        if (number_ == 1 && line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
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
