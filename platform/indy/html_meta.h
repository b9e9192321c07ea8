// The meta elements of an HTML document that speak about its headers and its
// character set, found by a small scanner: no regular expressions, one pass,
// every step moves forward, so a document of any shape costs time in
// proportion to its length and memory bounded by it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace indy {

struct HtmlMeta {
    // http-equiv name and content, in document order; at most kMaxHeaderLines.
    std::vector<std::pair<std::string, std::string>> httpEquiv;
    // The first character set the document declares, by <meta charset=...>
    // or by an http-equiv "Content-Type" whose content names a charset.
    std::optional<std::string> charset;
};

// Reads the document's bytes as ASCII; comments are skipped.
HtmlMeta ScanHtmlMeta(std::string_view document);

}  // namespace indy
