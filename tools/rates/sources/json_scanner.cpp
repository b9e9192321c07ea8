#include "tools/rates/sources/json_scanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <forward_list>
#include <optional>
#include <set>
#include <span>

#include "tools/rates/book/daily_rates.h"

namespace rates {

namespace {

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The bytes that end a run of a string's plain text: the closing quote, a
// backslash and the control characters, which are refused.
constexpr std::array<bool, 256> kStringRunEnds = [] {
    std::array<bool, 256> ends{};
    for (std::size_t byte = 0; byte < 0x20; ++byte) {
        ends[byte] = true;
    }
    ends['"'] = true;
    ends['\\'] = true;
    return ends;
}();

bool EndsStringRun(char c) {
    return kStringRunEnds[static_cast<unsigned char>(c)];
}

std::optional<unsigned> HexValue(char c) {
    if (IsDigit(c)) {
        return static_cast<unsigned>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<unsigned>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<unsigned>(c - 'A' + 10);
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// The names of one object's members so far. A rates reply's objects have a
// dozen members, and a name is looked for among those before it; a larger
// object keeps its names in a set. A name is a view of the text where it
// stands unescaped; a name written with escapes is kept decoded here.
class MemberNames {
  public:
    // False when the object has the name already.
    bool Insert(std::string_view name, bool decoded) {
        if (decoded) {
            name = decoded_.emplace_front(name);
        }
        if (many_.empty() && count_ < few_.size()) {
            const auto end = few_.begin() + static_cast<std::ptrdiff_t>(count_);
            if (std::find(few_.begin(), end, name) != end) {
                return false;
            }
            few_[count_++] = name;
            return true;
        }
        if (many_.empty()) {
            many_.insert(few_.begin(), few_.end());
        }
        return many_.insert(name).second;
    }

  private:
    std::array<std::string_view, 16> few_;
    std::size_t count_ = 0;
    std::set<std::string_view> many_;
    // Stable where they stand, unlike a vector's strings, and nothing
    // allocated for an object without them.
    std::forward_list<std::string> decoded_;
};

class JsonParser {
  public:
    // Members of other names than `kept`, when it is given, are read into no
    // node.
    JsonParser(std::string_view text, std::optional<std::span<const std::string_view>> kept)
        : text_(text), kept_(kept) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;
        }
    }

    JsonNode Document() {
        SkipSpace();
        JsonNode root;
        Value(0, &root);
        SkipSpace();
        if (!AtEnd()) {
            Fail("text after the end of the JSON value");
        }
        return root;
    }

  private:
    [[noreturn]] void Fail(const std::string& message) const {
        throw RatesFormatError(line_, message);
    }

    bool AtEnd() const { return pos_ >= text_.size(); }

    char Peek() const {
        if (AtEnd()) {
            Fail("the JSON text ends early: the reply is cut off");
        }
        return text_[pos_];
    }

    void SkipSpace() {
        while (!AtEnd() && IsJsonSpace(text_[pos_])) {
            if (text_[pos_] == '\n') {
                ++line_;
            }
            ++pos_;
        }
    }

    void Expect(char wanted) {
        if (Peek() != wanted) {
            Fail(std::string("expected '") + wanted + "' where " + Quoted(text_.substr(pos_, 1)) +
                 " stands");
        }
        ++pos_;
    }

    bool Kept(std::string_view name) const {
        return !kept_ || std::find(kept_->begin(), kept_->end(), name) != kept_->end();
    }

    // Reads one value into `node`, or checks it and passes over it when
    // `node` is null.
    void Value(std::size_t depth, JsonNode* node) {
        if (++values_ > kMaxJsonValues) {
            Fail("more than " + std::to_string(kMaxJsonValues) + " JSON values");
        }
        JsonNode::Kind kind = JsonNode::Kind::Null;
        if (node != nullptr) {
            node->line = line_;
        }
        const char c = Peek();
        if (c == '{' || c == '[') {
            if (depth >= kMaxJsonDepth) {
                Fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth));
            }
            if (c == '{') {
                kind = JsonNode::Kind::Object;
                ReadObject(depth + 1, node);
            } else {
                kind = JsonNode::Kind::Array;
                ReadArray(depth + 1, node);
            }
        } else if (c == '"') {
            kind = JsonNode::Kind::String;
            ReadString(node != nullptr ? &node->text : nullptr);
        } else if (c == '-' || IsDigit(c)) {
            kind = JsonNode::Kind::Number;
            const std::string_view number = ReadNumber();
            if (node != nullptr) {
                node->text = number;
            }
        } else if (Literal("true")) {
            kind = JsonNode::Kind::True;
        } else if (Literal("false")) {
            kind = JsonNode::Kind::False;
        } else if (Literal("null")) {
            kind = JsonNode::Kind::Null;
        } else {
            Fail("no JSON value at " + Quoted(text_.substr(pos_, 8)));
        }
        if (node != nullptr) {
            node->kind = kind;
        }
    }

    bool Literal(std::string_view word) {
        if (text_.substr(pos_).starts_with(word)) {
            pos_ += word.size();
            return true;
        }
        if (word.starts_with(text_.substr(pos_))) {
            Fail("the JSON text ends early: the reply is cut off");
        }
        return false;
    }

    void ReadObject(std::size_t depth, JsonNode* node) {
        Expect('{');
        SkipSpace();
        if (Peek() == '}') {
            ++pos_;
            return;
        }
        MemberNames names;
        std::string decodedName;
        while (true) {
            SkipSpace();
            if (Peek() != '"') {
                Fail("a member name must be a string");
            }
            const std::string_view name = ReadStringView(decodedName);
            if (!names.Insert(name, name.data() == decodedName.data())) {
                Fail("the member " + Quoted(name) + " is given twice");
            }
            SkipSpace();
            Expect(':');
            SkipSpace();
            if (node != nullptr && Kept(name)) {
                if (kept_ && node->members.empty()) {
                    // An object holds each kept name once at most.
                    node->members.reserve(kept_->size());
                }
                JsonMember& member = node->members.emplace_back(JsonMember{std::string(name), {}});
                Value(depth, &member.value);
            } else {
                Value(depth, nullptr);
            }
            SkipSpace();
            if (Peek() == '}') {
                ++pos_;
                return;
            }
            Expect(',');
        }
    }

    void ReadArray(std::size_t depth, JsonNode* node) {
        Expect('[');
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            return;
        }
        while (true) {
            SkipSpace();
            Value(depth, node != nullptr ? &node->elements.emplace_back() : nullptr);
            SkipSpace();
            if (Peek() == ']') {
                ++pos_;
                return;
            }
            Expect(',');
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    std::string_view ReadNumber() {
        const std::size_t start = pos_;
        if (Peek() == '-') {
            ++pos_;
        }
        if (Peek() == '0') {
            ++pos_;
        } else {
            Digits("a number");
        }
        if (!AtEnd() && text_[pos_] == '.') {
            ++pos_;
            Digits("a fraction");
        }
        if (!AtEnd() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (Peek() == '+' || Peek() == '-') {
                ++pos_;
            }
            Digits("an exponent");
        }
        return text_.substr(start, pos_ - start);
    }

    void Digits(const char* what) {
        if (!IsDigit(Peek())) {
            Fail(std::string(what) + " without digits");
        }
        while (!AtEnd() && IsDigit(text_[pos_])) {
            ++pos_;
        }
    }

    // Where the run of a string's plain text from `from` ends: at a quote,
    // a backslash, a control character or the end of the text.
    std::size_t PlainRunEnd(std::size_t from) const {
        while (from < text_.size() && !EndsStringRun(text_[from])) {
            ++from;
        }
        return from;
    }

    // A string as it stands in the text when it has no escape, else decoded
    // into `decoded`.
    std::string_view ReadStringView(std::string& decoded) {
        const std::size_t start = pos_ + 1;
        const std::size_t runEnd = PlainRunEnd(start);
        if (runEnd < text_.size() && text_[runEnd] == '"') {
            pos_ = runEnd + 1;
            return text_.substr(start, runEnd - start);
        }
        ReadString(&decoded);
        return decoded;
    }

    // Decodes a string into `out`, or only checks it when `out` is null.
    void ReadString(std::string* out) {
        Expect('"');
        if (out != nullptr) {
            out->clear();
        }
        while (true) {
            const std::size_t runEnd = PlainRunEnd(pos_);
            if (runEnd < text_.size() && static_cast<unsigned char>(text_[runEnd]) < 0x20) {
                pos_ = runEnd;
                Fail("a control character inside a string");
            }
            if (out != nullptr) {
                out->append(text_.substr(pos_, runEnd - pos_));
            }
            pos_ = runEnd;
            // The run ends at the closing quote or at a backslash.
            const char c = Peek();
            ++pos_;
            if (c == '"') {
                return;
            }
            const std::uint32_t codePoint = Escaped();
            if (out != nullptr) {
                AppendUtf8(*out, codePoint);
            }
        }
    }

    // The character that an escape names, after its backslash.
    std::uint32_t Escaped() {
        const char escaped = Peek();
        ++pos_;
        switch (escaped) {
            case '"':
            case '\\':
            case '/':
                return static_cast<std::uint32_t>(escaped);
            case 'b':
                return '\b';
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            case 'u':
                return EscapedCodePoint();
            default:
                Fail("an unknown escape " + Quoted(std::string("\\") + escaped));
        }
    }

    // After "\u": four hex digits, and a whole surrogate pair.
    std::uint32_t EscapedCodePoint() {
        const std::uint32_t first = HexUnit();
        if (first >= 0xDC00 && first <= 0xDFFF) {
            Fail("a low surrogate without its high one");
        }
        if (first < 0xD800 || first > 0xDBFF) {
            return first;
        }
        Expect('\\');
        Expect('u');
        const std::uint32_t second = HexUnit();
        if (second < 0xDC00 || second > 0xDFFF) {
            Fail("a high surrogate without its low one");
        }
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }

    std::uint32_t HexUnit() {
        std::uint32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const std::optional<unsigned> digit = HexValue(Peek());
            if (!digit) {
                Fail("\\u without four hex digits");
            }
            unit = unit * 16 + *digit;
            ++pos_;
        }
        return unit;
    }

    std::string_view text_;
    std::optional<std::span<const std::string_view>> kept_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t values_ = 0;
};

}  // namespace

const JsonNode* JsonNode::Find(std::string_view name) const {
    for (const JsonMember& member : members) {
        if (member.name == name) {
            return &member.value;
        }
    }
    return nullptr;
}

JsonNode ReadJson(std::string_view text) {
    return JsonParser(text, std::nullopt).Document();
}

JsonNode ReadJson(std::string_view text, std::span<const std::string_view> keptMembers) {
    return JsonParser(text, keptMembers).Document();
}

std::string_view JsonKindName(JsonNode::Kind kind) {
    switch (kind) {
        case JsonNode::Kind::Object:
            return "an object";
        case JsonNode::Kind::Array:
            return "an array";
        case JsonNode::Kind::String:
            return "a string";
        case JsonNode::Kind::Number:
            return "a number";
        case JsonNode::Kind::True:
        case JsonNode::Kind::False:
            return "true or false";
        case JsonNode::Kind::Null:
            return "null";
    }
    return "a value";
}

void RequireObject(const JsonNode& node, std::string_view where) {
    if (!node.Is(JsonNode::Kind::Object)) {
        throw RatesFormatError(
            node.line,
            std::string(where) + " is " + std::string(JsonKindName(node.kind)) + ", not an object");
    }
}

const JsonNode& RequireMember(const JsonNode& object, std::string_view name, JsonNode::Kind wanted,
                              std::string_view where) {
    const JsonNode* member = object.Find(name);
    if (member == nullptr) {
        throw RatesFormatError(object.line, std::string(where) + " has no " + std::string(name));
    }
    if (!member->Is(wanted)) {
        throw RatesFormatError(member->line, std::string(where) + ": " + std::string(name) +
                                                 " is " + std::string(JsonKindName(member->kind)) +
                                                 ", not " + std::string(JsonKindName(wanted)));
    }
    return *member;
}

}  // namespace rates
