// One pass over the text with an explicit stack of open containers, so that
// deep nesting costs heap, never call stack, and is cut off at kJsonMaxDepth.
// Children of an open container wait in `pending_` and move into one
// contiguous span of `Tree::children` when the container closes.
#include <cstddef>
#include <cstdint>
#include <limits>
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
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

struct ContainerFrame {
    std::uint32_t node;
    std::uint32_t firstPending;
};

class Parser {
  public:
    explicit Parser(Tree& tree)
        : tree_(tree), begin_(tree.text.data()), p_(begin_), end_(begin_ + tree.text.size()) {}

    bool Run();

  private:
    void SkipWhitespace() {
        while (p_ != end_ && IsWhitespace(*p_)) ++p_;
    }
    bool Consume(char16_t c) {
        if (p_ == end_ || *p_ != c)
            return false;
        ++p_;
        return true;
    }
    std::uint32_t Offset(const char16_t* at) const {
        return static_cast<std::uint32_t>(at - begin_);
    }
    std::uint32_t AddNode(JsonKind kind, std::uint32_t first, std::uint32_t count, bool decoded) {
        tree_.nodes.push_back(Node{first, count, kind, decoded});
        return LastNode();
    }
    std::uint32_t LastNode() const { return static_cast<std::uint32_t>(tree_.nodes.size() - 1); }

    bool OpenContainer(JsonKind kind);
    std::uint32_t CloseContainer();
    bool ParseMemberName();
    bool ParseString();
    bool ParseEscapedString(const char16_t* start);
    bool ParseEscape();
    bool ParseNumber();
    bool SkipDigits();
    bool ParseLiteral(std::u16string_view word, JsonKind kind);

    Tree& tree_;
    const char16_t* const begin_;
    const char16_t* p_;
    const char16_t* const end_;
    std::vector<ContainerFrame> open_;
    std::vector<std::uint32_t> pending_;
};

bool Parser::Run() {
    if (p_ != end_ && *p_ == kByteOrderMark)
        ++p_;
    SkipWhitespace();
    for (;;) {
        // Here a value must start, or the container just opened may close at once.
        if (p_ == end_)
            return false;
        std::uint32_t finished = 0;
        switch (*p_) {
            case u'{':
            case u'[': {
                const bool isObject = *p_ == u'{';
                if (!OpenContainer(isObject ? JsonKind::Object : JsonKind::Array))
                    return false;
                ++p_;
                SkipWhitespace();
                if (Consume(isObject ? u'}' : u']')) {
                    finished = open_.back().node;
                    open_.pop_back();
                    break;
                }
                if (isObject && !ParseMemberName())
                    return false;
                continue;
            }
            case u'"':
                if (!ParseString())
                    return false;
                finished = LastNode();
                break;
            case u't':
                if (!ParseLiteral(u"true", JsonKind::True))
                    return false;
                finished = LastNode();
                break;
            case u'f':
                if (!ParseLiteral(u"false", JsonKind::False))
                    return false;
                finished = LastNode();
                break;
            case u'n':
                if (!ParseLiteral(u"null", JsonKind::Null))
                    return false;
                finished = LastNode();
                break;
            default:
                if (!ParseNumber())
                    return false;
                finished = LastNode();
                break;
        }
        // A value is complete: it joins its container, which then takes a
        // comma (and the next value) or closes and is itself complete.
        for (;;) {
            SkipWhitespace();
            if (open_.empty())
                return p_ == end_;
            pending_.push_back(finished);
            if (p_ == end_)
                return false;
            const bool isObject = tree_.nodes[open_.back().node].kind == JsonKind::Object;
            if (*p_ == u',') {
                ++p_;
                SkipWhitespace();
                if (isObject && !ParseMemberName())
                    return false;
                break;
            }
            if (!Consume(isObject ? u'}' : u']'))
                return false;
            finished = CloseContainer();
        }
    }
}

bool Parser::OpenContainer(JsonKind kind) {
    if (open_.size() == kJsonMaxDepth)
        return false;
    const std::uint32_t node = AddNode(kind, 0, 0, false);
    open_.push_back({node, static_cast<std::uint32_t>(pending_.size())});
    return true;
}

std::uint32_t Parser::CloseContainer() {
    const ContainerFrame top = open_.back();
    open_.pop_back();
    Node& node = tree_.nodes[top.node];
    const auto waiting = pending_.begin() + top.firstPending;
    const auto count = static_cast<std::uint32_t>(pending_.end() - waiting);
    node.first = static_cast<std::uint32_t>(tree_.children.size());
    node.count = node.kind == JsonKind::Object ? count / 2 : count;
    tree_.children.insert(tree_.children.end(), waiting, pending_.end());
    pending_.erase(waiting, pending_.end());
    return top.node;
}

// A member's name, the colon and the whitespace up to its value.
bool Parser::ParseMemberName() {
    if (p_ == end_ || *p_ != u'"' || !ParseString())
        return false;
    pending_.push_back(LastNode());
    SkipWhitespace();
    if (!Consume(u':'))
        return false;
    SkipWhitespace();
    return true;
}

// A string without escapes stays a view of the text; the first backslash
// moves the rest of it to the side buffer.
bool Parser::ParseString() {
    const char16_t* const start = ++p_;
    while (p_ != end_) {
        const char16_t c = *p_;
        if (c == u'"') {
            AddNode(JsonKind::String, Offset(start), Offset(p_) - Offset(start), false);
            ++p_;
            return true;
        }
        if (c == u'\\')
            return ParseEscapedString(start);
        ++p_;
    }
    return false;
}

bool Parser::ParseEscapedString(const char16_t* start) {
    std::u16string& out = tree_.decoded;
    const auto first = static_cast<std::uint32_t>(out.size());
    out.append(start, p_);
    while (p_ != end_) {
        const char16_t* const run = p_;
        while (p_ != end_ && *p_ != u'"' && *p_ != u'\\') ++p_;
        out.append(run, p_);
        if (p_ == end_)
            return false;
        if (*p_ == u'"') {
            ++p_;
            AddNode(JsonKind::String, first, static_cast<std::uint32_t>(out.size()) - first, true);
            return true;
        }
        if (!ParseEscape())
            return false;
    }
    return false;
}

// At a backslash. A \u escape gives its code unit as it stands: halves of a
// surrogate pair meet again in the UTF-16 result, and an unpaired one is kept.
bool Parser::ParseEscape() {
    ++p_;
    if (p_ == end_)
        return false;
    char16_t decoded = 0;
    switch (*p_) {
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
            if (end_ - p_ < 5)
                return false;
            unsigned value = 0;
            for (int i = 1; i <= 4; ++i) {
                const int digit = HexDigitValue(p_[i]);
                if (digit < 0)
                    return false;
                value = (value << 4) | static_cast<unsigned>(digit);
            }
            decoded = static_cast<char16_t>(value);
            p_ += 4;
            break;
        }
        default:
            return false;
    }
    ++p_;
    tree_.decoded.push_back(decoded);
    return true;
}

// At least one digit.
bool Parser::SkipDigits() {
    const char16_t* const start = p_;
    while (p_ != end_ && IsDigit(*p_)) ++p_;
    return p_ != start;
}

bool Parser::ParseNumber() {
    const char16_t* const start = p_;
    Consume(u'-');
    // A leading zero stands alone: a digit after it is left over, and refused
    // as what follows a value.
    if (!Consume(u'0') && !SkipDigits())
        return false;
    if (Consume(u'.') && !SkipDigits())
        return false;
    if (p_ != end_ && (*p_ == u'e' || *p_ == u'E')) {
        ++p_;
        if (!Consume(u'+'))
            Consume(u'-');
        if (!SkipDigits())
            return false;
    }
    AddNode(JsonKind::Number, Offset(start), Offset(p_) - Offset(start), false);
    return true;
}

bool Parser::ParseLiteral(std::u16string_view word, JsonKind kind) {
    if (static_cast<size_t>(end_ - p_) < word.size() ||
        std::u16string_view(p_, word.size()) != word) {
        return false;
    }
    p_ += word.size();
    AddNode(kind, 0, 0, false);
    return true;
}

}  // namespace

bool Parse(std::u16string_view text, Tree& tree) {
    // Offsets and node indices are 32 bits wide; each node takes at least one
    // character, so a text that fits them bounds every index.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return false;
    tree.text.assign(text);
    tree.nodes.reserve(text.size() / 8 + 1);
    return Parser(tree).Run();
}

}  // namespace rtl::json_tree
