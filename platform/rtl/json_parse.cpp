// One pass over the text with an explicit stack of open containers, so that
// deep nesting costs heap, never call stack, and is cut off at kJsonMaxDepth.
// Every value is written where it waits, a slot at the end of `pending_`,
// behind the slot of the container it belongs to; when a container closes,
// its children move, side by side, into one block of the pool, and its own
// slot is filled in. Nodes are written field by field in their slot, never
// built elsewhere and copied whole: a whole-node read right after narrow
// writes of the same bytes stalls the processor.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/json_tree.h"
#include "platform/rtl/large_buffer.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

void WriteFar(Node& slot, JsonKind kind, std::uint32_t count) {
    slot.far.kind = kind;
    slot.far.nearCount = Node::kNotNear;
    slot.far.count = count;
}

// Text short enough to stand in the node.
void WriteNear(Node& slot, JsonKind kind, const char16_t* chars, size_t count) {
    slot.near.kind = kind;
    slot.near.nearCount = static_cast<std::uint8_t>(count);
    for (size_t i = 0; i < count; ++i) {
        slot.near.chars[i] = chars[i];
    }
}

// The first double quote or backslash from `p` on, or `end`. Eight code
// units at a time where the processor has SSE2 (every x86-64 one).
const char16_t* FindQuoteOrBackslash(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(u'\\');
    while (end - p >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits =
            _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if (mask != 0) {
            return p + std::countr_zero(mask) / 2;
        }
        p += 8;
    }
#endif
    while (p != end && *p != u'"' && *p != u'\\') {
        ++p;
    }
    return p;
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
    size_t slot;  // in `pending_`; its children follow it
    JsonKind kind;
};

class Parser {
  public:
    Parser(std::u16string_view text, TextCopies copies, Tree& tree)
        : tree_(tree),
          copies_(copies),
          begin_(text.data()),
          p_(text.data()),
          end_(text.data() + text.size()) {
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
    // A zeroed slot for the next value.
    Node& NewSlot() { return pending_.emplace_back(); }

    bool OpenContainer(JsonKind kind);
    void CloseContainer();
    bool ParseMemberName();
    bool ParseString(Node& slot);
    bool ParseEscapedString(const char16_t* start, Node& slot);
    bool ParseNumber(Node& slot);
    bool SkipDigits();
    bool ParseLiteral(std::u16string_view word, JsonKind kind, Node& slot);

    void WriteText(Node& slot, JsonKind kind, const char16_t* chars, size_t count) {
        if (count <= Node::kNearCharacters) {
            WriteNear(slot, kind, chars, count);
            return;
        }
        WriteFar(slot, kind, static_cast<std::uint32_t>(count));
        slot.far.chars = copies_ == TextCopies::Always ? tree_.pool.Copy(chars, count) : chars;
    }

    Tree& tree_;
    const TextCopies copies_;
    const char16_t* const begin_;
    const char16_t* p_;
    const char16_t* const end_;
    bool tooDeep_ = false;
    std::vector<ContainerFrame> open_;
    // A large document's pending values can take megabytes.
    std::vector<Node, LargeAllocator<Node>> pending_;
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
                    CloseContainer();
                    break;
                }
                if (isObject && !ParseMemberName()) {
                    return false;
                }
                continue;
            }
            case u'"':
                if (!ParseString(NewSlot())) {
                    return false;
                }
                break;
            case u't':
                if (!ParseLiteral(u"true", JsonKind::True, NewSlot())) {
                    return false;
                }
                break;
            case u'f':
                if (!ParseLiteral(u"false", JsonKind::False, NewSlot())) {
                    return false;
                }
                break;
            case u'n':
                if (!ParseLiteral(u"null", JsonKind::Null, NewSlot())) {
                    return false;
                }
                break;
            default:
                if (!ParseNumber(NewSlot())) {
                    return false;
                }
                break;
        }
        // A value is complete in its slot: its container then takes a comma
        // (and the next value) or closes and is itself complete.
        for (;;) {
            SkipWhitespace();
            if (open_.empty()) {
                if (p_ != end_) {
                    return false;
                }
                tree_.root = pending_.front();
                return true;
            }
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
            CloseContainer();
        }
    }
}

bool Parser::OpenContainer(JsonKind kind) {
    if (open_.size() == kJsonMaxDepth) {
        tooDeep_ = true;
        return false;
    }
    open_.push_back({pending_.size(), kind});
    NewSlot();
    return true;
}

void Parser::CloseContainer() {
    const ContainerFrame frame = open_.back();
    open_.pop_back();
    const size_t first = frame.slot + 1;
    const size_t count = pending_.size() - first;
    const Node* const children = tree_.pool.Copy(pending_.data() + first, count);
    pending_.resize(first);
    Node& slot = pending_[frame.slot];
    WriteFar(slot, frame.kind,
             static_cast<std::uint32_t>(frame.kind == JsonKind::Object ? count / 2 : count));
    slot.far.children = children;
}

// A member's name, the colon and the whitespace up to its value.
bool Parser::ParseMemberName() {
    if (p_ == end_ || *p_ != u'"' || !ParseString(NewSlot())) {
        return false;
    }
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
bool Parser::ParseString(Node& slot) {
    const char16_t* const start = ++p_;
    p_ = FindQuoteOrBackslash(p_, end_);
    if (p_ == end_) {
        return false;
    }
    if (*p_ == u'\\') {
        return ParseEscapedString(start, slot);
    }
    WriteText(slot, JsonKind::String, start, static_cast<size_t>(p_ - start));
    ++p_;
    return true;
}

bool Parser::ParseEscapedString(const char16_t* start, Node& slot) {
    // Every escape is a backslash and at least one more character, and none
    // of a valid string contains a double quote after its backslash.
    const char16_t* close = p_;
    for (;;) {
        close = FindQuoteOrBackslash(close, end_);
        if (close == end_) {
            p_ = end_;
            return false;
        }
        if (*close == u'"') {
            break;
        }
        if (end_ - close < 2) {
            p_ = end_;
            return false;
        }
        close += 2;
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
        WriteNear(slot, JsonKind::String, decoded, count);
        tree_.pool.Shrink(decoded, room, 0);
    } else {
        WriteFar(slot, JsonKind::String, static_cast<std::uint32_t>(count));
        slot.far.chars = decoded;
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

bool Parser::ParseNumber(Node& slot) {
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
    WriteText(slot, JsonKind::Number, start, static_cast<size_t>(p_ - start));
    return true;
}

bool Parser::ParseLiteral(std::u16string_view word, JsonKind kind, Node& slot) {
    if (static_cast<size_t>(end_ - p_) < word.size() ||
        std::u16string_view(p_, word.size()) != word) {
        return false;
    }
    p_ += word.size();
    WriteFar(slot, kind, 0);
    return true;
}

}  // namespace

bool Parse(std::u16string_view text, TextCopies copies, Tree& tree, JsonParseError& error) {
    // Lengths and counts are 32 bits wide; each character or node kept takes
    // at least one character of the text, so a text that fits bounds them all.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        error.offset = 0;
        return false;
    }
    Parser parser(text, copies, tree);
    if (parser.Run()) {
        return true;
    }
    error.offset = parser.Offset();
    error.tooDeep = parser.TooDeep();
    return false;
}

}  // namespace rtl::json_tree
