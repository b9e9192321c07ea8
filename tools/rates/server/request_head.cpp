#include "tools/rates/server/request_head.h"

#include <algorithm>

#include "tools/rates/server/server_limits.h"

namespace rates {

namespace {

// A line without its line end, which may or may not have come yet.
std::string_view WithoutCr(std::string_view line) {
    return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// RFC 9110's tchar.
bool IsTokenChar(char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        return true;
    }
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsTargetByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte > 0x20 && byte < 0x7F) || byte >= 0x80;
}

}  // namespace

HeadProgress RequestHeadScanner::Scan(std::string_view received) {
    while (scanned_ < received.size()) {
        const std::size_t end = received.find('\n', scanned_);
        if (end == std::string_view::npos) {
            scanned_ = received.size();
            break;
        }
        scanned_ = end + 1;
        const std::string_view line = WithoutCr(received.substr(lineStart_, end - lineStart_));
        lineStart_ = scanned_;
        if (!requestLineEnded_) {
            requestLineEnded_ = true;
            requestLineBytes_ = line.size();
            if (line.size() > kMaxRequestLineBytes) {
                return HeadProgress::RequestLineTooLong;
            }
        } else if (line.empty()) {
            if (scanned_ > kMaxHeadBytes) {
                return HeadProgress::HeadTooLarge;
            }
            headBytes_ = scanned_;
            return HeadProgress::Complete;
        } else if (++headerLines_ > kMaxHeaderLines) {
            return HeadProgress::TooManyHeaderLines;
        }
    }
    if (!requestLineEnded_) {
        requestLineBytes_ = WithoutCr(received.substr(lineStart_)).size();
        if (requestLineBytes_ > kMaxRequestLineBytes) {
            return HeadProgress::RequestLineTooLong;
        }
    }
    // The empty line would end past the bound even if it came next.
    if (received.size() >= kMaxHeadBytes) {
        return HeadProgress::HeadTooLarge;
    }
    return HeadProgress::Incomplete;
}

std::string_view RequestHeadScanner::RequestLine(std::string_view received) const {
    return received.substr(0, std::min(requestLineBytes_, received.size()));
}

RequestLine ReadRequestLine(std::string_view line) {
    RequestLine parts;
    const std::size_t first = line.find(' ');
    parts.method = line.substr(0, first);
    if (first == std::string_view::npos) {
        return parts;
    }
    const std::size_t last = line.rfind(' ');
    if (last == first) {
        parts.target = line.substr(first + 1);
        return parts;
    }
    parts.target = line.substr(first + 1, last - first - 1);
    parts.version = line.substr(last + 1);

    const bool methodIsToken =
        !parts.method.empty() && std::all_of(parts.method.begin(), parts.method.end(), IsTokenChar);
    const bool versionKnown = parts.version == "HTTP/1.1" || parts.version == "HTTP/1.0";
    if (!methodIsToken || !versionKnown || parts.target.empty() || parts.target.front() == ' ' ||
        parts.target.back() == ' ') {
        return parts;
    }
    bool spaced = false;
    for (const char c : parts.target) {
        if (c == ' ') {
            spaced = true;
        } else if (!IsTargetByte(c)) {
            return parts;
        }
    }
    if (!spaced) {
        parts.shape = RequestLineShape::Plain;
    } else if (parts.method == "GET") {
        parts.shape = RequestLineShape::SpacedTarget;
    }
    return parts;
}

}  // namespace rates
