/*
 * Scans HTML for meta tags. ScanHtmlMeta finds each "<", skips comments, and at "<meta" followed
 * by a space or slash reads the attributes, keeping the first http-equiv, content and charset of
 * each tag. The first tag that declares a charset decides it, and each tag with both http-equiv
 * and content adds a pair until kMaxHeaderLines are held.
 */
#include "platform/indy/html_meta.h"

#include <algorithm>

#include "platform/indy/ascii_text.h"
#include "platform/indy/limits.h"
#include "platform/indy/media_type.h"

namespace indy {

namespace {

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

struct MetaAttributes {
    std::optional<std::string_view> httpEquiv;
    std::optional<std::string_view> content;
    std::optional<std::string_view> charset;
};

void Keep(std::optional<std::string_view>& slot, std::string_view value) {
    if (!slot) {
        slot = value;  // the first of a repeated attribute counts
    }
}

// One attribute from `at`; false at the ">" that ends the tag or at the end
// of the document. `at` moves past what was read.
bool NextAttribute(std::string_view text, std::size_t& at, std::string_view& name,
                   std::string_view& value) {
    // Slashes are skipped like spaces, so a self-closing "/>" ends the tag at its ">".
    while (at < text.size() && (IsHtmlSpace(text[at]) || text[at] == '/')) {
        ++at;
    }
    if (at >= text.size() || text[at] == '>') {
        return false;
    }
    const std::size_t nameStart = at++;
    while (at < text.size() && !IsHtmlSpace(text[at]) && text[at] != '/' && text[at] != '>' &&
           text[at] != '=') {
        ++at;
    }
    name = text.substr(nameStart, at - nameStart);
    value = {};
    while (at < text.size() && IsHtmlSpace(text[at])) {
        ++at;
    }
    if (at >= text.size() || text[at] != '=') {
        return true;
    }
    ++at;
    while (at < text.size() && IsHtmlSpace(text[at])) {
        ++at;
    }
    // A quoted value runs to the matching quote and may hold spaces and ">"; with no closing quote
    // it runs to the end of the document and `at` stops there.
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const char quote = text[at++];
        const std::size_t close = std::min(text.find(quote, at), text.size());
        value = text.substr(at, close - at);
        at = close < text.size() ? close + 1 : close;
        return true;
    }
    const std::size_t valueStart = at;
    // An unquoted value stops at a space or ">", so in charset=utf-8> the value is utf-8 and the
    // ">" is left for ReadMetaTag to step over.
    while (at < text.size() && !IsHtmlSpace(text[at]) && text[at] != '>') {
        ++at;
    }
    value = text.substr(valueStart, at - valueStart);
    return true;
}

MetaAttributes ReadMetaTag(std::string_view text, std::size_t& at) {
    MetaAttributes meta;
    std::string_view name;
    std::string_view value;
    while (NextAttribute(text, at, name, value)) {
        if (EqualsIgnoringCase(name, "http-equiv")) {
            Keep(meta.httpEquiv, value);
        }
        if (EqualsIgnoringCase(name, "content")) {
            Keep(meta.content, value);
        }
        if (EqualsIgnoringCase(name, "charset")) {
            Keep(meta.charset, value);
        }
    }
    if (at < text.size()) {
        ++at;  // the ">"
    }
    return meta;
}

bool StartsMetaTag(std::string_view text, std::size_t at) {
    constexpr std::string_view kMeta = "<meta";
    // The character after "<meta" must exist and be a space or slash, so "<metadata" is not a meta
    // tag, and neither is a document that ends in "<meta".
    return text.size() > at + kMeta.size() &&
           EqualsIgnoringCase(text.substr(at, kMeta.size()), kMeta) &&
           (IsHtmlSpace(text[at + kMeta.size()]) || text[at + kMeta.size()] == '/');
}

std::optional<std::string> DeclaredCharset(const MetaAttributes& meta) {
    std::string name;
    // A charset attribute wins over an http-equiv Content-Type in the same tag;
    // content="text/html; charset=utf-8" yields utf-8 through the parsed parameter.
    if (meta.charset) {
        name = TrimBlanks(*meta.charset);
    } else if (meta.httpEquiv && meta.content &&
               EqualsIgnoringCase(TrimBlanks(*meta.httpEquiv), "content-type")) {
        const MediaType media = ParseMediaType(*meta.content);
        name = TrimBlanks(media.Parameter("charset").value_or(""));
    }
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

HtmlMeta ScanHtmlMeta(std::string_view document) {
    HtmlMeta found;
    std::size_t at = 0;
    while ((at = document.find('<', at)) != std::string_view::npos) {
        if (document.substr(at).starts_with("<!--")) {
            // The search starts after "<!--", so "<!-->" does not close itself; an unclosed
            // comment ends the scan and hides any meta tags after it.
            const std::size_t end = document.find("-->", at + 4);
            if (end == std::string_view::npos) {
                break;
            }
            at = end + 3;
            continue;
        }
        if (!StartsMetaTag(document, at)) {
            ++at;
            continue;
        }
        // After the tag is read, the scan resumes past its ">", so attribute values are never
        // searched for "<".
        at += 5;
        const MetaAttributes meta = ReadMetaTag(document, at);
        if (!found.charset) {
            found.charset = DeclaredCharset(meta);
        }
        if (meta.httpEquiv && meta.content && found.httpEquiv.size() < kMaxHeaderLines) {
            found.httpEquiv.emplace_back(std::string(TrimBlanks(*meta.httpEquiv)),
                                         std::string(TrimBlanks(*meta.content)));
        }
    }
    return found;
}

}  // namespace indy
