/*
 * Gives read access to a parsed json_tree::Tree. JsonDocument owns the tree through a
 * heap-allocated Storage, and a JsonValue is just a pointer to one node of it. Container children
 * sit in one array at far.children. An object stores each member as two adjacent nodes, the name
 * and then the value, so member i sits at 2*i and its value at 2*i+1. Parse and ParseInText differ
 * only in the TextCopies mode they pass to json_tree::Parse.
 */
#include "platform/rtl/json.h"

#include <stdexcept>
#include <utility>

#include "platform/rtl/json_tree.h"

namespace rtl {

// Keeping the tree behind a unique_ptr means a move of the document moves only the pointer, so
// node addresses, and every JsonValue that holds one, stay valid.
struct JsonDocument::Storage {
    json_tree::Tree tree;
};

namespace {

// The node of entry `index` of a container of `kind` (of its name, for an
// object), after the checks that keep every read inside its children.
const json_tree::Node& ChildNode(const json_tree::Node& node, JsonKind kind, size_t index) {
    // Both the wrong kind and an out-of-range index throw. Example: an array with a count of 3
    // accepts indexes 0 to 2.
    if (node.Kind() != kind || index >= node.far.count) {
        throw std::out_of_range(kind == JsonKind::Object ? "no JSON member at this index"
                                                         : "no JSON element at this index");
    }
    // Example: object member 1 has its name node at children[2].
    return node.far.children[kind == JsonKind::Object ? 2 * index : index];
}

}  // namespace

JsonKind JsonValue::Kind() const {
    return node_->Kind();
}

std::u16string_view JsonValue::String() const {
    return node_->Kind() == JsonKind::String ? node_->Characters() : std::u16string_view();
}

std::u16string_view JsonValue::NumberText() const {
    return node_->Kind() == JsonKind::Number ? node_->Characters() : std::u16string_view();
}

size_t JsonValue::Count() const {
    return node_->Kind() == JsonKind::Object || node_->Kind() == JsonKind::Array ? node_->far.count
                                                                                 : 0;
}

JsonValue JsonValue::Element(size_t index) const {
    return JsonValue(&ChildNode(*node_, JsonKind::Array, index));
}

std::u16string_view JsonValue::MemberName(size_t index) const {
    return ChildNode(*node_, JsonKind::Object, index).Characters();
}

JsonValue JsonValue::MemberValue(size_t index) const {
    // The node right after a member's name node is its value.
    return JsonValue(&ChildNode(*node_, JsonKind::Object, index) + 1);
}

std::optional<JsonValue> JsonValue::Find(std::u16string_view name) const {
    if (node_->Kind() != JsonKind::Object) {
        return std::nullopt;
    }
    // end points one past the last name/value pair.
    const json_tree::Node* const end = node_->far.children + 2 * size_t{node_->far.count};
    for (const json_tree::Node* member = node_->far.children; member != end; member += 2) {
        // The first match wins; a later member with the same name can be reached only by index.
        if (member->Characters() == name) {
            return JsonValue(member + 1);
        }
    }
    return std::nullopt;
}

std::optional<JsonDocument> JsonDocument::Parse(std::u16string_view text) {
    JsonParseError error;
    return Parse(text, error);
}

std::optional<JsonDocument> JsonDocument::Parse(std::u16string_view text, JsonParseError& error) {
    // The error is reset first, so no values from an earlier failure remain in it.
    error = JsonParseError{};
    auto storage = std::make_unique<Storage>();
    if (!json_tree::Parse(text, json_tree::TextCopies::Always, storage->tree, error)) {
        return std::nullopt;
    }
    return JsonDocument(std::move(storage));
}

std::optional<JsonDocument> JsonDocument::ParseInText(std::u16string_view text,
                                                      JsonParseError& error) {
    error = JsonParseError{};
    auto storage = std::make_unique<Storage>();
    if (!json_tree::Parse(text, json_tree::TextCopies::OnlyDecoded, storage->tree, error)) {
        return std::nullopt;
    }
    return JsonDocument(std::move(storage));
}

JsonDocument::JsonDocument(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

// The root lives inside the tree, so its address holds while the document lives.
JsonValue JsonDocument::Root() const {
    return JsonValue(&storage_->tree.root);
}

}  // namespace rtl
