// The parsed form of a JSON document, shared by the reader's parts. The
// children of a container stand side by side in one block, so reading by
// position costs O(1). Short names, strings and numbers stand in their node;
// longer ones are copies in the pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/json.h"
#include "platform/rtl/json_pool.h"

namespace rtl::json_tree {

// Sixteen bytes whichever way it is filled. Both forms begin with the kind
// and the count of characters held in the node, so those two read the same
// through either form. `far` serves containers (`count` children at
// `children`; an object's are pairs of name and value), literals, and text
// longer than a node holds (`count` characters at `chars`); `near` serves
// text of up to kNearCharacters characters.
union Node {
    static constexpr std::uint8_t kNotNear = 0xFF;
    static constexpr size_t kNearCharacters = 7;

    struct Far {
        JsonKind kind;
        std::uint8_t nearCount;
        std::uint32_t count;
        union {
            const char16_t* chars;
            const Node* children;
        };
    } far;
    struct Near {
        JsonKind kind;
        std::uint8_t nearCount;
        char16_t chars[kNearCharacters];
    } near;

    JsonKind Kind() const { return far.kind; }
    std::u16string_view Characters() const {
        if (far.nearCount == kNotNear) {
            return std::u16string_view(far.chars, far.count);
        }
        return std::u16string_view(near.chars, near.nearCount);
    }
};

static_assert(sizeof(Node) == 16 || sizeof(void*) != 8);

struct Tree {
    Pool pool;
    Node root{};
};

// Which text longer than a node holds is copied into the pool.
enum class TextCopies {
    Always,       // the tree never refers to the text it was parsed from
    OnlyDecoded,  // strings with escapes; the rest is read where it stands
};

// Fills a new tree from `text`. False on any text that is not exactly one
// JSON value, with `error` telling where it stopped.
bool Parse(std::u16string_view text, TextCopies copies, Tree& tree, JsonParseError& error);

}  // namespace rtl::json_tree
