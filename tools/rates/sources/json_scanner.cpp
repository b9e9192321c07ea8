#include "tools/rates/sources/json_scanner.h"

#include <cstdint>
#include <optional>
#include <set>

#include "tools/rates/book/daily_rates.h"

namespace rates {

namespace {

bool IsJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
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

class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            pos_ = 3;
        }
    }

    JsonNode Document() {
        SkipSpace();
        JsonNode root = Value(0);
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

    JsonNode Value(std::size_t depth) {
        if (++values_ > kMaxJsonValues) {
            Fail("more than " + std::to_string(kMaxJsonValues) + " JSON values");
        }
        JsonNode node;
        node.line = line_;
        const char c = Peek();
        if (c == '{' || c == '[') {
            if (depth >= kMaxJsonDepth) {
                Fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth));
            }
            if (c == '{') {
                ReadObject(node, depth + 1);
            } else {
                ReadArray(node, depth + 1);
            }
        } else if (c == '"') {
            node.kind = JsonNode::Kind::String;
            node.text = ReadString();
        } else if (c == '-' || IsDigit(c)) {
            node.kind = JsonNode::Kind::Number;
            node.text = ReadNumber();
        } else if (Literal("true")) {
            node.kind = JsonNode::Kind::True;
        } else if (Literal("false")) {
            node.kind = JsonNode::Kind::False;
        } else if (Literal("null")) {
            node.kind = JsonNode::Kind::Null;
        } else {
            Fail("no JSON value at " + Quoted(text_.substr(pos_, 8)));
        }
        return node;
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

    void ReadObject(JsonNode& node, std::size_t depth) {
        node.kind = JsonNode::Kind::Object;
        Expect('{');
        SkipSpace();
        if (Peek() == '}') {
            ++pos_;
            return;
        }
        std::set<std::string, std::less<>> names;
        while (true) {
            SkipSpace();
            if (Peek() != '"') {
                Fail("a member name must be a string");
            }
            std::string name = ReadString();
            if (!names.insert(name).second) {
                Fail("the member " + Quoted(name) + " is given twice");
            }
            SkipSpace();
            Expect(':');
            SkipSpace();
            node.members.push_back(JsonMember{std::move(name), Value(depth)});
            SkipSpace();
            if (Peek() == '}') {
                ++pos_;
                return;
            }
            Expect(',');
        }
    }

    void ReadArray(JsonNode& node, std::size_t depth) {
        node.kind = JsonNode::Kind::Array;
        Expect('[');
        SkipSpace();
        if (Peek() == ']') {
            ++pos_;
            return;
        }
        while (true) {
            SkipSpace();
            node.elements.push_back(Value(depth));
            SkipSpace();
            if (Peek() == ']') {
                ++pos_;
                return;
            }
            Expect(',');
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    std::string ReadNumber() {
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
        return std::string(text_.substr(start, pos_ - start));
    }

    void Digits(const char* what) {
        if (!IsDigit(Peek())) {
            Fail(std::string(what) + " without digits");
        }
        while (!AtEnd() && IsDigit(text_[pos_])) {
            ++pos_;
        }
    }

    std::string ReadString() {
        Expect('"');
        std::string out;
        while (true) {
            const std::size_t plain = text_.find_first_of("\"\\", pos_);
            const std::size_t runEnd = plain == std::string_view::npos ? text_.size() : plain;
            for (std::size_t at = pos_; at < runEnd; ++at) {
                if (static_cast<unsigned char>(text_[at]) < 0x20) {
                    pos_ = at;
                    Fail("a control character inside a string");
                }
            }
            out.append(text_.substr(pos_, runEnd - pos_));
            pos_ = runEnd;
            // The run ends at the closing quote or at a backslash.
            const char c = Peek();
            ++pos_;
            if (c == '"') {
                return out;
            }
            const char escaped = Peek();
            ++pos_;
            switch (escaped) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(escaped);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u':
                    AppendUtf8(out, EscapedCodePoint());
                    break;
                default:
                    Fail("an unknown escape " + Quoted(std::string("\\") + escaped));
            }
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
    return JsonParser(text).Document();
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
