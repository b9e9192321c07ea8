// The meta scanner on documents of every shape: what it merges, what charset
// it finds, and that odd markup gives nothing rather than a fault.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/indy/html_meta.h"

namespace indy_tests {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct MetaCase {
    std::string document;
    std::optional<std::string> charset;
    Pairs httpEquiv;
};

TEST(HtmlMeta, FindsDeclarationsAndHttpEquivEntries) {
    // Rows show that the first charset wins, an empty charset is skipped, names match in any
    // letter case, meta tags inside comments are ignored and cut-off tags give no charset. An
    // http-equiv whose content attribute has no value still records an entry with an empty value.
    const std::vector<MetaCase> cases = {
        {"<meta charset=\"gbk\">", "gbk", {}},
        {"<META CHARSET = ' utf-8 ' />", "utf-8", {}},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\">",
         "big5",
         {{"Content-Type", "text/html; charset=big5"}}},
        {"<meta content='5' http-equiv=refresh><meta http-equiv=X-A content=b>",
         std::nullopt,
         {{"refresh", "5"}, {"X-A", "b"}}},
        {"<meta http-equiv=\"content-type\" content=\"text/html\"><meta charset=koi8-r>",
         "koi8-r",
         {{"content-type", "text/html"}}},
        {"<meta charset=\"\"><meta charset=utf-8>", "utf-8", {}},
        {"<meta charset=a charset=b>", "a", {}},
        {"<metadata charset=utf-8>", std::nullopt, {}},
        {"<!-- <meta charset=utf-8> --><meta charset=latin1>", "latin1", {}},
        {"<!-- <meta charset=utf-8>", std::nullopt, {}},
        {"<meta", std::nullopt, {}},
        {"<meta ", std::nullopt, {}},
        {"<meta charset=", std::nullopt, {}},
        {"<meta http-equiv=\"X", std::nullopt, {}},
        {"<meta http-equiv=X content", std::nullopt, {{"X", ""}}},
        {"<<<<meta/charset=x />", "x", {}},
        {"", std::nullopt, {}},
    };
    for (const MetaCase& c : cases) {
        SCOPED_TRACE(c.document);
        const indy::HtmlMeta meta = indy::ScanHtmlMeta(c.document);
        // A charset in an http-equiv content value, as in the big5 row, counts as a declaration.
        EXPECT_EQ(meta.charset, c.charset);
        // Entries keep their names and values as written, in document order; "content-type" stays
        // in lower case.
        EXPECT_EQ(meta.httpEquiv, c.httpEquiv);
    }
}

}  // namespace
}  // namespace indy_tests
