// The runtime's JSON reader. It keeps what the conversion query reads by
// position: members in document order with duplicates, and every number's
// text exactly as written. A document from Parse owns copies of all the
// names, strings and numbers it keeps, so it never refers to the text it
// parsed; one from ParseInText refers to the text instead wherever it can.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rtl {

// Containers nested deeper than this fail the parse instead of exhausting the stack.
inline constexpr size_t kJsonMaxDepth = 512;

enum class JsonKind : std::uint8_t { Object, Array, String, Number, True, False, Null };

class JsonDocument;
namespace json_tree {
union Node;
}

// A cheap handle to one value of a document; valid while the document lives,
// wherever it is moved.
class JsonValue {
  public:
    JsonKind Kind() const;
    // The decoded content of a string; empty for any other kind.
    std::u16string_view String() const;
    // The characters of a number as they stood in the text; empty for any other kind.
    std::u16string_view NumberText() const;
    // Members of an object or elements of an array; 0 for any other kind.
    // Element (arrays) and MemberName/MemberValue (objects) throw
    // std::out_of_range for an index at or past Count() or a value of another kind.
    size_t Count() const;
    JsonValue Element(size_t index) const;
    std::u16string_view MemberName(size_t index) const;
    JsonValue MemberValue(size_t index) const;
    // The first member of that exact name (code unit by code unit).
    std::optional<JsonValue> Find(std::u16string_view name) const;

  private:
    friend class JsonDocument;
    explicit JsonValue(const json_tree::Node* node) : node_(node) {}
    const json_tree::Node* node_;
};

// Where a text stopped being JSON.
struct JsonParseError {
    // Code units from the start of the text to the first one that cannot
    // continue it; the text's length when it ends too early.
    size_t offset = 0;
    // A container opened there would have nested deeper than kJsonMaxDepth.
    bool tooDeep = false;
};

class JsonDocument {
  public:
    // Exactly one value with only whitespace (TAB, LF, CR, SPACE) around it; a
    // byte-order mark at the very start is skipped. Nothing for any other
    // text; only running out of memory throws (std::bad_alloc).
    static std::optional<JsonDocument> Parse(std::u16string_view text);
    // The same, and for a text that is not JSON, where it stopped.
    static std::optional<JsonDocument> Parse(std::u16string_view text, JsonParseError& error);
    // As Parse, but names, strings without escapes and numbers longer than a
    // node holds are read where they stand in `text` instead of being
    // copied: the document must not outlive the text. For a reader that
    // parses a large text it keeps anyway.
    static std::optional<JsonDocument> ParseInText(std::u16string_view text, JsonParseError& error);

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    JsonValue Root() const;

  private:
    struct Storage;
    explicit JsonDocument(std::unique_ptr<Storage> storage);
    std::unique_ptr<Storage> storage_;
};

// The compact text of a value: strings quoted with only the double quote
// escaped, numbers as written, containers without added whitespace.
std::u16string JsonText(JsonValue value);
// The text of an object member: the name as a JSON string, ":", the value's text.
std::u16string JsonMemberText(std::u16string_view name, JsonValue value);

}  // namespace rtl
