// The parsed form of a JSON document, shared by the reader's parts. Every value
// is one node in a single vector; containers address their children through
// one contiguous span of node indices, so reading by position costs O(1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/json.h"

namespace rtl::json_tree {

// String and Number: `first` and `count` are the offset and length of the
// characters, in `Tree::text`, or in `Tree::decoded` for a string whose escapes
// had to be decoded. Array: `count` elements whose node indices start at
// `Tree::children[first]`. Object: `count` members, each a pair of indices (the
// name, a String node, then the value) starting at `Tree::children[first]`.
struct Node {
    std::uint32_t first;
    std::uint32_t count;
    JsonKind kind;
    bool decoded;
};

struct Tree {
    std::u16string text;
    std::u16string decoded;
    std::vector<Node> nodes;
    std::vector<std::uint32_t> children;

    std::u16string_view Characters(const Node& node) const {
        const std::u16string& source = node.decoded ? decoded : text;
        return std::u16string_view(source).substr(node.first, node.count);
    }
};

// Fills an empty tree from `text` (which it copies into `tree.text`); the
// root is node 0. False on any text that is not exactly one JSON value.
bool Parse(std::u16string_view text, Tree& tree);

}  // namespace rtl::json_tree
