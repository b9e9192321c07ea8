// One pass over the text with an explicit stack of open containers, so that
// deep nesting costs heap, never call stack, and is cut off at kJsonMaxDepth.
// The finished children of open containers wait in `pending_`; when a
// container closes they move, side by side, into one block of the pool.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/json_tree.h"

namespace rtl::json_tree {

namespace {

constexpr char16_t kByteOrderMark = u'\uFEFF';

bool IsWhitespace(char16_t c) {
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The value of a hexadecimal digit of either case, or -1.
int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

Node FarNode(JsonKind kind, const void* data, size_t count) {
    Node node{};
    node.far.kind = kind;
    node.far.nearCount = Node::kNotNear;
    node.far.count = static_cast<std::uint32_t>(count);
    node.far.chars = static_cast<const char16_t*>(data);
    return node;
}

Node ContainerNode(JsonKind kind, const Node* children, size_t count) {
    Node node = FarNode(kind, nullptr, count);
    node.far.children = children;
    return node;
}

// Text short enough to stand in the node, or `far` when it is not.
Node NearNode(JsonKind kind, const char16_t* chars, size_t count) {
    Node node{};
    node.near.kind = kind;
    node.near.nearCount = static_cast<std::uint8_t>(count);
    std::copy(chars, chars + count, node.near.chars);
    return node;
}

// At the character after a backslash, before `limit`: the escape's code unit,
// the position after the escape. A \u escape gives its code unit as it
// stands: halves of a surrogate pair meet again in the UTF-16 result, and an
// unpaired one is kept.
bool DecodeEscape(const char16_t*& in, const char16_t* limit, char16_t& decoded) {
    switch (*in) {
        case u'"':
            decoded = u'"';
            break;
        case u'\\':
            decoded = u'\\';
            break;
        case u'/':
            decoded = u'/';
            break;
        case u'b':
            decoded = u'\b';
            break;
        case u'f':
            decoded = u'\f';
            break;
        case u'n':
            decoded = u'\n';
            break;
        case u'r':
            decoded = u'\r';
            break;
        case u't':
            decoded = u'\t';
            break;
        case u'u': {
            if (limit - in < 5) {
                return false;
            }
            unsigned code = 0;
            for (int i = 1; i <= 4; ++i) {
                const int digit = HexDigitValue(in[i]);
                if (digit < 0) {
                    return false;
                }
                code = (code << 4) | static_cast<unsigned>(digit);
            }
            decoded = static_cast<char16_t>(code);
            in += 4;
            break;
        }
        default:
            return false;
    }
    ++in;
    return true;
}

struct ContainerFrame {
    size_t firstPending;
    JsonKind kind;
};

class Parser {
  public:
    Parser(std::u16string_view text, Tree& tree)
        : tree_(tree), begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {
        pending_.reserve(64);
    }

    bool Run();
    // Where reading stopped, and whether it was at the depth limit.
    size_t Offset() const { return static_cast<size_t>(p_ - begin_); }
    bool TooDeep() const { return tooDeep_; }

  private:
    void SkipWhitespace() {
        while (p_ != end_ && IsWhitespace(*p_)) {
            ++p_;
        }
    }
    bool Consume(char16_t c) {
        if (p_ == end_ || *p_ != c) {
            return false;
        }
        ++p_;
        return true;
    }

    bool OpenContainer(JsonKind kind);
    Node CloseContainer();
    bool ParseMemberName();
    bool ParseString(Node& value);
    bool ParseEscapedString(const char16_t* start, Node& value);
    bool ParseNumber(Node& value);
    bool SkipDigits();
    bool ParseLiteral(std::u16string_view word, JsonKind kind, Node& value);

    Node TextNode(JsonKind kind, const char16_t* chars, size_t count) {
        if (count <= Node::kNearCharacters) {
            return NearNode(kind, chars, count);
        }
        return FarNode(kind, tree_.pool.Copy(chars, count), count);
    }

    Tree& tree_;
    const char16_t* const begin_;
    const char16_t* p_;
    const char16_t* const end_;
    bool tooDeep_ = false;
    std::vector<ContainerFrame> open_;
    std::vector<Node> pending_;
};

bool Parser::Run() {
    if (p_ != end_ && *p_ == kByteOrderMark) {
        ++p_;
    }
    SkipWhitespace();
    for (;;) {
        // Here a value must start, or the container just opened may close at once.
        if (p_ == end_) {
            return false;
        }
        Node value{};
        switch (*p_) {
            case u'{':
            case u'[': {
                const bool isObject = *p_ == u'{';
                if (!OpenContainer(isObject ? JsonKind::Object : JsonKind::Array)) {
                    return false;
                }
                ++p_;
                SkipWhitespace();
                if (Consume(isObject ? u'}' : u']')) {
                    value = CloseContainer();
                    break;
                }
                if (isObject && !ParseMemberName()) {
                    return false;
                }
                continue;
            }
            case u'"':
                if (!ParseString(value)) {
                    return false;
                }
                break;
            case u't':
                if (!ParseLiteral(u"true", JsonKind::True, value)) {
                    return false;
                }
                break;
            case u'f':
                if (!ParseLiteral(u"false", JsonKind::False, value)) {
                    return false;
                }
                break;
            case u'n':
                if (!ParseLiteral(u"null", JsonKind::Null, value)) {
                    return false;
                }
                break;
            default:
                if (!ParseNumber(value)) {
                    return false;
                }
                break;
        }
        // A value is complete: it joins its container, which then takes a
        // comma (and the next value) or closes and is itself complete.
        for (;;) {
            SkipWhitespace();
            if (open_.empty()) {
                if (p_ != end_) {
                    return false;
                }
                tree_.root = value;
                return true;
            }
            pending_.push_back(value);
            if (p_ == end_) {
                return false;
            }
            const bool isObject = open_.back().kind == JsonKind::Object;
            if (*p_ == u',') {
                ++p_;
                SkipWhitespace();
                if (isObject && !ParseMemberName()) {
                    return false;
                }
                break;
            }
            if (!Consume(isObject ? u'}' : u']')) {
                return false;
            }
            value = CloseContainer();
        }
    }
}

bool Parser::OpenContainer(JsonKind kind) {
    if (open_.size() == kJsonMaxDepth) {
        tooDeep_ = true;
        return false;
    }
    open_.push_back({pending_.size(), kind});
    return true;
}

Node Parser::CloseContainer() {
    const ContainerFrame frame = open_.back();
    open_.pop_back();
    const size_t count = pending_.size() - frame.firstPending;
    const Node* const children = tree_.pool.Copy(pending_.data() + frame.firstPending, count);
    pending_.resize(frame.firstPending);
    return ContainerNode(frame.kind, children, frame.kind == JsonKind::Object ? count / 2 : count);
}

// A member's name, the colon and the whitespace up to its value.
bool Parser::ParseMemberName() {
    Node name{};
    if (p_ == end_ || *p_ != u'"' || !ParseString(name)) {
        return false;
    }
    pending_.push_back(name);
    SkipWhitespace();
    if (!Consume(u':')) {
        return false;
    }
    SkipWhitespace();
    return true;
}

// The characters of a string are scanned once for its end and copied once
// into the pool; a string with escapes is decoded into a block as long as its
// raw text, whose unused end goes back to the pool.
bool Parser::ParseString(Node& value) {
    const char16_t* const start = ++p_;
    while (p_ != end_ && *p_ != u'"' && *p_ != u'\\') {
        ++p_;
    }
    if (p_ == end_) {
        return false;
    }
    if (*p_ == u'\\') {
        return ParseEscapedString(start, value);
    }
    const auto count = static_cast<size_t>(p_ - start);
    value = TextNode(JsonKind::String, start, count);
    ++p_;
    return true;
}

bool Parser::ParseEscapedString(const char16_t* start, Node& value) {
    // Every escape is a backslash and at least one more character, and none
    // of a valid string contains a double quote after its backslash.
    const char16_t* close = p_;
    while (close != end_ && *close != u'"') {
        if (*close == u'\\' && ++close == end_) {
            p_ = end_;
            return false;
        }
        ++close;
    }
    if (close == end_) {
        p_ = end_;
        return false;
    }
    const auto room = static_cast<size_t>(close - start);
    char16_t* const decoded = tree_.pool.Allocate<char16_t>(room);
    char16_t* out = std::copy(start, p_, decoded);
    while (p_ != close) {
        if (*p_ != u'\\') {
            *out++ = *p_++;
            continue;
        }
        ++p_;
        if (!DecodeEscape(p_, close, *out)) {
            return false;
        }
        ++out;
    }
    const auto count = static_cast<size_t>(out - decoded);
    if (count <= Node::kNearCharacters) {
        value = NearNode(JsonKind::String, decoded, count);
        tree_.pool.Shrink(decoded, room, 0);
    } else {
        value = FarNode(JsonKind::String, decoded, count);
        tree_.pool.Shrink(decoded, room, count);
    }
    p_ = close + 1;
    return true;
}

// At least one digit.
bool Parser::SkipDigits() {
    const char16_t* const start = p_;
    while (p_ != end_ && IsDigit(*p_)) {
        ++p_;
    }
    return p_ != start;
}

bool Parser::ParseNumber(Node& value) {
    const char16_t* const start = p_;
    Consume(u'-');
    // A leading zero stands alone: a digit after it is left over, and refused
    // as what follows a value.
    if (!Consume(u'0') && !SkipDigits()) {
        return false;
    }
    if (Consume(u'.') && !SkipDigits()) {
        return false;
    }
    if (p_ != end_ && (*p_ == u'e' || *p_ == u'E')) {
        ++p_;
        if (!Consume(u'+')) {
            Consume(u'-');
        }
        if (!SkipDigits()) {
            return false;
        }
    }
    const auto count = static_cast<size_t>(p_ - start);
    value = TextNode(JsonKind::Number, start, count);
    return true;
}

bool Parser::ParseLiteral(std::u16string_view word, JsonKind kind, Node& value) {
    if (static_cast<size_t>(end_ - p_) < word.size() ||
        std::u16string_view(p_, word.size()) != word) {
        return false;
    }
    p_ += word.size();
    value = FarNode(kind, nullptr, 0);
    return true;
}

}  // namespace

bool Parse(std::u16string_view text, Tree& tree, JsonParseError& error) {
    // Lengths and counts are 32 bits wide; each character or node kept takes
    // at least one character of the text, so a text that fits bounds them all.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        error.offset = 0;
        return false;
    }
    Parser parser(text, tree);
    if (parser.Run()) {
        return true;
    }
    error.offset = parser.Offset();
    error.tooDeep = parser.TooDeep();
    return false;
}

}  // namespace rtl::json_tree
