// The styles an executable carries are zlib streams; this unpacks one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vcl {

// A style is a few kilobytes of text; anything that unpacks to more is not one.
inline constexpr std::size_t kMaxInflatedStyleSize = 256 * 1024;

// The unpacked bytes of one complete zlib stream, or nothing when the data
// is not one (damaged, cut short, trailing bytes) or unpacks to more than
// `limit` bytes.
std::optional<std::string> InflateZlib(std::string_view packed,
                                       std::size_t limit = kMaxInflatedStyleSize);

}  // namespace vcl
