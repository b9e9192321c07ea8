#include "platform/rtl/text.h"

#include <cstdint>
#include <cstring>

#include "platform/rtl/text_writer.h"

namespace rtl {

namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';

bool IsControlOrSpace(char16_t c) {
    return c <= u' ';
}

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendUtf16(TextWriter& out, char32_t c) {
    if (c < 0x10000) {
        out.Put(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.Put(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.Put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

// The end of the run of ASCII bytes from `i` on, eight bytes at a time while
// none has its high bit set.
size_t AsciiRunEnd(std::string_view text, size_t i) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (text.size() - i >= sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
        i += sizeof word;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
    }
    return i;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Length of the UTF-8 sequence that `lead` opens and the smallest and largest
// allowed value of its second byte (which excludes overlong forms, surrogates
// and values above U+10FFFF); 0 for a byte that opens no sequence.
struct Utf8Lead {
    int length;
    unsigned char secondMin;
    unsigned char secondMax;
};

Utf8Lead ClassifyUtf8Lead(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

}  // namespace

std::u16string_view TrimControlAndSpace(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsControlOrSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsControlOrSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
    if (from.empty()) {
        return std::u16string(text);
    }
    std::u16string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t hit = text.find(from); hit != std::u16string_view::npos;
         hit = text.find(from, start)) {
        out.append(text.substr(start, hit - start));
        out.append(to);
        start = hit + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    // No sequence gives more code units than it has bytes.
    TextWriter out(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t asciiEnd = AsciiRunEnd(text, i);
        if (asciiEnd > i) {
            out.PutBytes(text.substr(i, asciiEnd - i));
            i = asciiEnd;
            continue;
        }
        const auto lead = static_cast<unsigned char>(text[i]);
        const Utf8Lead kind = ClassifyUtf8Lead(lead);
        if (kind.length == 0) {
            out.Put(kReplacementCharacter);
            ++i;
            continue;
        }
        char32_t c = lead & (0xFF >> (kind.length + 1));
        size_t taken = 1;
        for (; taken < static_cast<size_t>(kind.length) && i + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            const unsigned char low = taken == 1 ? kind.secondMin : 0x80;
            const unsigned char high = taken == 1 ? kind.secondMax : 0xBF;
            if (next < low || next > high) {
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (taken == static_cast<size_t>(kind.length)) {
            AppendUtf16(out, c);
        } else {
            out.Put(kReplacementCharacter);
        }
        i += taken;
    }
    return out.Finish();
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            c = kReplacementCharacter;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace rtl
