/*
 * Parses a Content-Type value in one forward pass. The part before the first ";" gives the type
 * and subtype, trimmed and lower-cased. Each parameter after a ";" is read by NextParameter, which
 * handles quoted values, and parameters with empty names are dropped.
 */
#include "platform/indy/media_type.h"

#include <algorithm>

#include "platform/indy/ascii_text.h"

namespace indy {

namespace {

// A quoted string from just after its opening quote; `at` ends after the
// closing quote, or at the end when there is none.
std::string QuotedValue(std::string_view text, std::size_t& at) {
    std::string value;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == '"') {
            return value;
        }
        // A backslash keeps the next character literally, so "a\"b" gives a"b; a backslash at the
        // very end is kept as itself.
        if (c == '\\' && at < text.size()) {
            value.push_back(text[at++]);
        } else {
            value.push_back(c);
        }
    }
    return value;
}

std::pair<std::string, std::string> NextParameter(std::string_view text, std::size_t& at) {
    const std::size_t nameEnd = text.find_first_of("=;", at);
    const std::string_view name = TrimBlanks(text.substr(at, nameEnd - at));
    // A name with no "=" or ";" after it takes the rest of the text and gets an empty value.
    at = nameEnd == std::string_view::npos ? text.size() : nameEnd;
    std::string value;
    if (at < text.size() && text[at] == '=') {
        ++at;
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        if (at < text.size() && text[at] == '"') {
            ++at;
            value = QuotedValue(text, at);
            // Text after the closing quote up to the next ";" is dropped: in charset="x" junk; y=1
            // the value is x.
            at = std::min(text.find(';', at), text.size());
        } else {
            const std::size_t valueEnd = std::min(text.find(';', at), text.size());
            value = std::string(TrimBlanks(text.substr(at, valueEnd - at)));
            at = valueEnd;
        }
    }
    return {AsciiLower(name), std::move(value)};
}

}  // namespace

std::optional<std::string_view> MediaType::Parameter(std::string_view name) const {
    for (const auto& [parameterName, value] : parameters) {
        if (parameterName == name) {
            return std::string_view(value);
        }
    }
    return std::nullopt;
}

bool MediaType::Is(std::string_view fullType) const {
    // The lengths are compared first, then the type, the slash and the subtype; fullType is not
    // lower-cased, so "Text/html" does not match a parsed text/html.
    return fullType.size() == type.size() + 1 + subtype.size() && fullType.starts_with(type) &&
           fullType[type.size()] == '/' && fullType.ends_with(subtype);
}

MediaType ParseMediaType(std::string_view contentType) {
    MediaType media;
    std::size_t at = std::min(contentType.find(';'), contentType.size());
    const std::string_view full = TrimBlanks(contentType.substr(0, at));
    const std::size_t slash = full.find('/');
    media.type = AsciiLower(TrimBlanks(full.substr(0, slash)));
    if (slash != std::string_view::npos) {
        media.subtype = AsciiLower(TrimBlanks(full.substr(slash + 1)));
    }
    while (at < contentType.size()) {
        ++at;  // the ";"
        auto parameter = NextParameter(contentType, at);
        if (!parameter.first.empty()) {
            media.parameters.push_back(std::move(parameter));
        }
    }
    return media;
}

}  // namespace indy
