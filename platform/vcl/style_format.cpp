/*
 * Parses a style description made of key = value lines, skipping blank lines and lines that begin
 * with '#'. A name and every colour in kColorKeys must appear, and the corner radius may. Each key
 * may appear at most once. An unknown key, a bad value, a repeated key or a missing colour makes
 * the whole parse give nullopt. A key's position in kColorKeys is its colour's index in the
 * description, and StyleColorKey maps that index back to the key.
 */
#include "platform/vcl/style_format.h"

#include <bitset>
#include <charconv>

namespace vcl {
namespace {

// StyleColorKey indexes this array by the numeric value of a TStyleColor, so the entries line up
// with the enumerators in order.
constexpr std::array<std::string_view, kStyleColorCount> kColorKeys = {
    "surface",         "text",         "field",
    "field.text",      "field.border", "field.border.focused",
    "button",          "button.hot",   "button.pressed",
    "button.disabled", "button.text",  "button.text.disabled",
    "button.border",   "focus",        "tab",
    "tab.selected",    "tab.text",     "tab.text.selected",
    "tab.border",      "selection",    "selection.text",
    "group.border",    "status",       "status.text",
    "status.border",   "caption",      "caption.text"};

// The largest corner radius a style may ask for.
constexpr int kMaxCornerRadius = 12;

std::string_view Trim(std::string_view text) {
    // Newlines are not trimmed because the lines are already split at '\n'; trimming '\r' lets
    // text with CRLF line ends parse.
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// #RRGGBB to 0x00BBGGRR.
std::optional<std::uint32_t> ParseColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (char c : text.substr(1)) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        rgb = (rgb << 4) | static_cast<std::uint32_t>(digit);
    }
    // "#FF8000" gives rgb 0xFF8000, with red 0xFF, green 0x80 and blue 0x00, and the result
    // 0x000080FF.
    const std::uint32_t red = (rgb >> 16) & 0xFFu;
    const std::uint32_t green = (rgb >> 8) & 0xFFu;
    const std::uint32_t blue = rgb & 0xFFu;
    return red | (green << 8) | (blue << 16);
}

std::optional<int> ParseRadius(std::string_view text) {
    int value = 0;
    // The whole value must be digits. "4px" leaves end short of the text and is refused; "-1"
    // parses but falls outside the range 0 to 12.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
        value > kMaxCornerRadius) {
        return std::nullopt;
    }
    return value;
}

// The name is UTF-8; a name of anything but printable ASCII is refused, so
// that it compares without regard to case by simple folding.
std::optional<std::u16string> ParseName(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::u16string name;
    for (char c : text) {
        // Bytes of 0x80 and above are negative where char is signed and above '~' where it is
        // unsigned, so UTF-8 beyond ASCII is refused either way.
        if (c < ' ' || c > '~') {
            return std::nullopt;
        }
        name.push_back(static_cast<char16_t>(c));
    }
    return name;
}

std::optional<std::size_t> ColorIndex(std::string_view key) {
    for (std::size_t i = 0; i < kColorKeys.size(); ++i) {
        if (kColorKeys[i] == key) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string_view StyleColorKey(TStyleColor which) {
    return kColorKeys.at(static_cast<std::size_t>(which));
}

std::optional<TStyleDescription> ParseStyle(std::string_view text) {
    TStyleDescription style;
    std::bitset<kStyleColorCount> seen;
    bool haveName = false;
    bool haveRadius = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // When no newline remains, end is npos, so substr has taken the rest of the text and all
        // of it is consumed, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // The split is at the first '='; a line without one fails the whole parse.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        const std::string_view value = Trim(line.substr(equals + 1));
        if (key == "name") {
            auto name = ParseName(value);
            if (!name || haveName) {
                return std::nullopt;
            }
            style.name = std::move(*name);
            haveName = true;
        } else if (key == "corner") {
            const auto radius = ParseRadius(value);
            if (!radius || haveRadius) {
                return std::nullopt;
            }
            style.cornerRadius = *radius;
            haveRadius = true;
        } else if (const auto index = ColorIndex(key)) {
            const auto color = ParseColor(value);
            if (!color || seen.test(*index)) {
                return std::nullopt;
            }
            style.colors[*index] = *color;
            seen.set(*index);
        } else {
            return std::nullopt;
        }
    }
    // A missing corner line is allowed and leaves cornerRadius as TStyleDescription initialised
    // it.
    if (!haveName || !seen.all()) {
        return std::nullopt;
    }
    return style;
}

}  // namespace vcl
