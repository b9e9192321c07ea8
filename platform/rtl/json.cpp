#include "platform/rtl/json.h"

#include <stdexcept>
#include <utility>

#include "platform/rtl/json_tree.h"

namespace rtl {

struct JsonDocument::Storage {
    json_tree::Tree tree;
};

namespace {

// The child span index of entry `index` of a container of `kind`, after the
// checks that keep every read inside the span.
std::uint32_t ChildSlot(const json_tree::Node& node, JsonKind kind, size_t index) {
    if (node.kind != kind || index >= node.count) {
        throw std::out_of_range(kind == JsonKind::Object ? "no JSON member at this index"
                                                         : "no JSON element at this index");
    }
    const size_t stride = kind == JsonKind::Object ? 2 : 1;
    return static_cast<std::uint32_t>(node.first + index * stride);
}

}  // namespace

JsonKind JsonValue::Kind() const {
    return tree_->nodes[node_].kind;
}

std::u16string_view JsonValue::String() const {
    const json_tree::Node& node = tree_->nodes[node_];
    return node.kind == JsonKind::String ? tree_->Characters(node) : std::u16string_view();
}

std::u16string_view JsonValue::NumberText() const {
    const json_tree::Node& node = tree_->nodes[node_];
    return node.kind == JsonKind::Number ? tree_->Characters(node) : std::u16string_view();
}

size_t JsonValue::Count() const {
    const json_tree::Node& node = tree_->nodes[node_];
    return node.kind == JsonKind::Object || node.kind == JsonKind::Array ? node.count : 0;
}

JsonValue JsonValue::Element(size_t index) const {
    const std::uint32_t slot = ChildSlot(tree_->nodes[node_], JsonKind::Array, index);
    return JsonValue(tree_, tree_->children[slot]);
}

std::u16string_view JsonValue::MemberName(size_t index) const {
    const std::uint32_t slot = ChildSlot(tree_->nodes[node_], JsonKind::Object, index);
    return tree_->Characters(tree_->nodes[tree_->children[slot]]);
}

JsonValue JsonValue::MemberValue(size_t index) const {
    const std::uint32_t slot = ChildSlot(tree_->nodes[node_], JsonKind::Object, index);
    return JsonValue(tree_, tree_->children[slot + 1]);
}

std::optional<JsonValue> JsonValue::Find(std::u16string_view name) const {
    const json_tree::Node& node = tree_->nodes[node_];
    if (node.kind != JsonKind::Object)
        return std::nullopt;
    for (std::uint32_t i = 0; i < node.count; ++i) {
        const std::uint32_t slot = node.first + 2 * i;
        if (tree_->Characters(tree_->nodes[tree_->children[slot]]) == name) {
            return JsonValue(tree_, tree_->children[slot + 1]);
        }
    }
    return std::nullopt;
}

std::optional<JsonDocument> JsonDocument::Parse(std::u16string_view text) {
    auto storage = std::make_unique<Storage>();
    if (!json_tree::Parse(text, storage->tree))
        return std::nullopt;
    return JsonDocument(std::move(storage));
}

JsonDocument::JsonDocument(std::unique_ptr<Storage> storage) : storage_(std::move(storage)) {}
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonValue JsonDocument::Root() const {
    return JsonValue(&storage_->tree, 0);
}

}  // namespace rtl
