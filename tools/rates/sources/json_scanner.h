// A small strict reader of the JSON that rates replies are written in: one
// value with only white space around it, read whole into a tree that keeps
// every number's text as written and each string decoded to UTF-8 (or only
// the members a reader names). Anything
// that is not JSON is refused, naming the line: a reply cut anywhere no
// longer closes its outer object or array, so it is never read as fewer
// rates; text after the value, a member name given twice in one object, a
// control character in a string and an escape that names no character are
// refused as well. Bytes outside ASCII pass through strings untouched.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rates {

// Beyond these a text is no rates reply and would only cost the stack or
// memory: a day of a source's rates is some hundreds of values.
inline constexpr std::size_t kMaxJsonDepth = 32;
inline constexpr std::size_t kMaxJsonValues = 500'000;

struct JsonMember;

struct JsonNode {
    enum class Kind { Object, Array, String, Number, True, False, Null };

    Kind kind = Kind::Null;
    // A string's content, decoded; a number's text as it stands.
    std::string text;
    // An array's elements.
    std::vector<JsonNode> elements;
    // An object's members in document order, each name once.
    std::vector<JsonMember> members;
    // 1-based, where the value begins.
    std::size_t line = 0;

    bool Is(Kind wanted) const { return kind == wanted; }
    // The member of that name, or null (also for a value that is no object).
    const JsonNode* Find(std::string_view name) const;
};

struct JsonMember {
    std::string name;
    JsonNode value;
};

// Throws RatesFormatError, naming the line, for a text that is not one JSON
// value or goes beyond the bounds above.
JsonNode ReadJson(std::string_view text);
// The same, keeping in the tree only the members named `keptMembers`, in
// objects at any depth: the others are checked as strictly and passed over,
// no string or node made for them.
JsonNode ReadJson(std::string_view text, std::span<const std::string_view> keptMembers);

// A kind's name for messages: "an object", "a number".
std::string_view JsonKindName(JsonNode::Kind kind);

// Throws RatesFormatError at the node's line, naming `where` ("entry 3"),
// for a node that is not an object.
void RequireObject(const JsonNode& node, std::string_view where);

// The member `name` of `object`, which must be of kind `wanted`. Throws
// RatesFormatError at the object's line, naming `where` ("entry 3"), for a
// member missing or of another kind.
const JsonNode& RequireMember(const JsonNode& object, std::string_view name, JsonNode::Kind wanted,
                              std::string_view where);

}  // namespace rates
