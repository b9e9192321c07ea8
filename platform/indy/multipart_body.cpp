#include <string>
#include <vector>

#include "platform/indy/body_framing.h"
#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "platform/indy/reader_lines.h"

namespace indy {

namespace {

// Finds a delimiter in a stream of bytes that arrives in pieces, looking at
// every byte once (Knuth-Morris-Pratt), so that neither a long boundary nor
// a trickle of tiny reads makes the search costly.
class StreamMatcher {
  public:
    explicit StreamMatcher(std::string pattern)
        : pattern_(std::move(pattern)), fallback_(pattern_.size(), 0) {
        for (std::size_t i = 1, k = 0; i < pattern_.size(); ++i) {
            while (k > 0 && pattern_[i] != pattern_[k]) {
                k = fallback_[k - 1];
            }
            if (pattern_[i] == pattern_[k]) {
                ++k;
            }
            fallback_[i] = k;
        }
    }

    // True when `c` completes the pattern.
    bool Feed(char c) {
        while (matched_ > 0 && c != pattern_[matched_]) {
            matched_ = fallback_[matched_ - 1];
        }
        if (c == pattern_[matched_]) {
            ++matched_;
        }
        if (matched_ < pattern_.size()) {
            return false;
        }
        matched_ = fallback_[matched_ - 1];
        return true;
    }

  private:
    std::string pattern_;
    std::vector<std::size_t> fallback_;  // longest proper prefix that is also a suffix
    std::size_t matched_ = 0;
};

void Append(BodySink& sink, std::size_t& bodySize, std::string_view bytes) {
    if (bytes.size() > kMaxBodyBytes - bodySize) {
        ThrowBodyTooLarge();
    }
    sink.Append(bytes);
    bodySize += bytes.size();
}

}  // namespace

void ReadMultipartBody(BufferedReader& reader, std::string_view boundary, BodySink& sink) {
    StreamMatcher closingDelimiter("--" + std::string(boundary) + "--");
    std::size_t bodySize = 0;
    for (;;) {
        const std::string_view available = reader.Available();
        for (std::size_t i = 0; i < available.size(); ++i) {
            if (!closingDelimiter.Feed(available[i])) {
                continue;
            }
            Append(sink, bodySize, available.substr(0, i + 1));
            reader.Consume(i + 1);
            std::string restOfLine;
            ReadLine(reader, restOfLine);
            return;
        }
        Append(sink, bodySize, available);
        reader.Consume(available.size());
        if (reader.Fill() == 0) {
            return;
        }
    }
}

}  // namespace indy
