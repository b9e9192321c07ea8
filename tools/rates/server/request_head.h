// The head of an HTTP request as it arrives: where it ends, whether it keeps
// to the bounds of server_limits.h, and the shape of its request line. Looks
// at each byte once, keeps views into the caller's bytes and allocates
// nothing, so that a hostile client costs the server no more than the bytes
// the bounds let it send.
#pragma once

#include <cstddef>
#include <string_view>

namespace rates {

enum class HeadProgress {
    // More bytes are needed.
    Incomplete,
    // The head ends at HeadBytes().
    Complete,
    // The request line is longer than kMaxRequestLineBytes: 414.
    RequestLineTooLong,
    // The head is longer than kMaxHeadBytes: 431.
    HeadTooLarge,
    // More than kMaxHeaderLines header lines: 431.
    TooManyHeaderLines,
};

// Lines end in LF, with or without a CR before it; an empty line ends the
// head. Scan is given all the bytes of one request received so far, from its
// first, each time more have arrived.
class RequestHeadScanner {
  public:
    HeadProgress Scan(std::string_view received);

    // The request line has ended, so RequestLine is whole.
    bool RequestLineEnded() const { return requestLineEnded_; }
    // The head, empty line included; once Complete.
    std::size_t HeadBytes() const { return headBytes_; }
    // The request line without its line end: whole once it has ended, else
    // what has arrived of it.
    std::string_view RequestLine(std::string_view received) const;

  private:
    std::size_t scanned_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t requestLineBytes_ = 0;
    bool requestLineEnded_ = false;
    std::size_t headerLines_ = 0;
    std::size_t headBytes_ = 0;
};

enum class RequestLineShape {
    // METHOD SP TARGET SP HTTP/1.x, nothing odd in the target.
    Plain,
    // GET SP TARGET SP HTTP/1.x where the target holds raw spaces: the tool
    // sends a typed amount as it is ("amount=1 000").
    SpacedTarget,
    Malformed,
};

// The request line taken apart at its first and last space. A part that is
// not there is empty; in a Malformed line the parts are whatever stood where
// they belong, for the access log.
struct RequestLine {
    std::string_view method;
    std::string_view target;
    std::string_view version;
    RequestLineShape shape = RequestLineShape::Malformed;
};

// Method: one or more token characters. Target: bytes from '!' to '~' and
// from 0x80 up, not starting or ending in a space; spaces inside only after
// GET. Version: HTTP/1.0 or HTTP/1.1.
RequestLine ReadRequestLine(std::string_view line);

}  // namespace rates
