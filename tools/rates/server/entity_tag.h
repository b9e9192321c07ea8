// The validator of a reply (ETag) and the check of If-None-Match against it.
// The tag is made from the body's bytes alone, so that every instance that
// serves the same rates gives the same answer the same tag, and a change of
// any byte gives another.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rates {

// A quoted 64-bit hash in hexadecimal: "\"0123456789abcdef\"".
inline constexpr std::size_t kEntityTagChars = 18;

struct EntityTag {
    std::array<char, kEntityTagChars> text{};

    std::string_view View() const { return {text.data(), text.size()}; }
};

// A strong tag of `body`: FNV-1a over its bytes.
EntityTag EntityTagOf(std::string_view body);

enum class TagListMatch {
    // "*", or a tag of the list equals `tag` by the weak comparison.
    Matches,
    Misses,
    // Not "*" nor a comma-separated list of entity tags: the field is ignored.
    Malformed,
};

// One If-None-Match field line against the reply's tag. The weak comparison:
// W/"x" and "x" are the same tag.
TagListMatch MatchIfNoneMatch(std::string_view fieldValue, std::string_view tag);

}  // namespace rates
