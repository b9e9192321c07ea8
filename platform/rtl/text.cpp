/*
 * Trimming, replacing and UTF-8/UTF-16 conversion for the runtime's text. UTF-8 input goes through
 * Utf8Decoder, which writes straight into the returned string. UTF-16 output is encoded here:
 * surrogate pairs are joined first, and then each code point is written as one to four bytes.
 */
#include "platform/rtl/text.h"

#include "platform/rtl/text_decoder.h"

namespace rtl {

namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';

bool IsControlOrSpace(char16_t c) {
    // Every unit up to U+0020 counts, so tab, newline and NUL are trimmed along with the space.
    return c <= u' ';
}

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// For example, U+00E9 (233) takes the two-byte branch: 0xC0 | (233 >> 6) gives 0xC3, and 0x80 |
// (233 & 0x3F) gives 0xA9.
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

}  // namespace

std::u16string_view TrimControlAndSpace(std::u16string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsControlOrSpace(text[begin])) {
        ++begin;
    }
    // The second scan stops at `begin`, so a text made only of such units gives an empty view.
    while (end > begin && IsControlOrSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
    // An empty `from` is found at every position, and `start` would never advance, so the loop
    // would not end.
    if (from.empty()) {
        return std::u16string(text);
    }
    std::u16string out;
    out.reserve(text.size());
    size_t start = 0;
    // The search resumes after each match, so "aaa" with `from` "aa" is replaced once, and the
    // last "a" is kept.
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
    std::u16string out;
    // The byte count serves as both room and most: each UTF-8 byte yields at most one code unit,
    // so the string never grows past its first reservation.
    Utf8Decoder decoder(out, text.size(), text.size());
    decoder.Feed(text);
    decoder.Finish();
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // A single unit needs at most three bytes, and a pair of two units needs four, so three bytes
    // per unit always suffices.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both
            // units are consumed.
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
