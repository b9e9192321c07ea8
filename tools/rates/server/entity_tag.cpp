#include "tools/rates/server/entity_tag.h"

#include <cstdint>

namespace rates {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// etagc: '!', '#' to '~', and every byte from 0x80 up.
bool IsTagCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x21 || (byte >= 0x23 && byte <= 0x7e) || byte >= 0x80;
}

// The opaque part of a tag, quotes included, without its W/ prefix.
std::string_view Opaque(std::string_view tag) {
    return tag.starts_with("W/") ? tag.substr(2) : tag;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// [W/]"etagc*", and nothing else.
bool IsEntityTag(std::string_view text) {
    const std::string_view opaque = Opaque(text);
    if (opaque.size() < 2 || opaque.front() != '"' || opaque.back() != '"') {
        return false;
    }
    for (const char c : opaque.substr(1, opaque.size() - 2)) {
        if (!IsTagCharacter(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

EntityTag EntityTagOf(std::string_view body) {
    std::uint64_t hash = kFnvOffsetBasis;
    for (const char c : body) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    EntityTag tag;
    tag.text.front() = '"';
    tag.text.back() = '"';
    for (std::size_t i = kEntityTagChars - 2; i >= 1; --i) {
        tag.text[i] = kHexDigits[hash & 0xf];
        hash >>= 4;
    }
    return tag;
}

TagListMatch MatchIfNoneMatch(std::string_view fieldValue, std::string_view tag) {
    const std::string_view value = TrimBlanks(fieldValue);
    if (value == "*") {
        return TagListMatch::Matches;
    }
    bool matched = false;
    bool anyTag = false;
    std::size_t at = 0;
    while (at < value.size()) {
        // Empty elements of the list: commas and blanks between tags.
        if (value[at] == ',' || IsBlank(value[at])) {
            ++at;
            continue;
        }
        const std::size_t start = at;
        if (value.substr(at).starts_with("W/")) {
            at += 2;
        }
        if (at >= value.size() || value[at] != '"') {
            return TagListMatch::Malformed;
        }
        const std::size_t closing = value.find('"', at + 1);
        if (closing == std::string_view::npos) {
            return TagListMatch::Malformed;
        }
        const std::string_view element = value.substr(start, closing + 1 - start);
        if (!IsEntityTag(element)) {
            return TagListMatch::Malformed;
        }
        anyTag = true;
        matched = matched || Opaque(element) == Opaque(tag);
        at = closing + 1;
        while (at < value.size() && IsBlank(value[at])) {
            ++at;
        }
        if (at < value.size() && value[at] != ',') {
            return TagListMatch::Malformed;
        }
    }
    if (!anyTag) {
        return TagListMatch::Malformed;
    }
    return matched ? TagListMatch::Matches : TagListMatch::Misses;
}

}  // namespace rates
