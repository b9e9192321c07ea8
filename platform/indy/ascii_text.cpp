#include "platform/indy/ascii_text.h"

namespace indy {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = LowerAscii(c);
    }
    return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (EqualsIgnoringCase(text.substr(i, word.size()), word)) {
            return true;
        }
    }
    return false;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view digits, std::uint64_t ceiling) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        if (value <= ceiling) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return value <= ceiling ? value : ceiling + 1;
}

std::u16string ProtocolLineText(std::string_view line) {
    std::u16string text;
    text.reserve(line.size());
    for (const char byte : line) {
        const auto value = static_cast<unsigned char>(byte);
        text.push_back(value <= 0x7F ? static_cast<char16_t>(value) : u'\uFFFD');
    }
    return text;
}

}  // namespace indy
