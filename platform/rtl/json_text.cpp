// Entry texts of parsed values: compact, numbers as written, and strings with
// only the double quote escaped (a backslash or control character goes out raw).
#include <string>
#include <string_view>

#include "platform/rtl/json.h"

namespace rtl {

namespace {

// Puts a backslash before each double quote and nothing else, so the content a"b comes out as
// "a\"b" with its surrounding quotes.
void AppendQuoted(std::u16string& out, std::u16string_view content) {
    out.push_back(u'"');
    for (const char16_t c : content) {
        if (c == u'"') {
            out.push_back(u'\\');
        }
        out.push_back(c);
    }
    out.push_back(u'"');
}

// Recursion is bounded: the parser refuses nesting deeper than kJsonMaxDepth.
void AppendText(std::u16string& out, JsonValue value) {
    // Every kind has its own case and none falls through; a kind outside these cases appends
    // nothing.
    switch (value.Kind()) {
        case JsonKind::String:
            AppendQuoted(out, value.String());
            return;
        case JsonKind::Number:
            out.append(value.NumberText());
            return;
        case JsonKind::True:
            out.append(u"true");
            return;
        case JsonKind::False:
            out.append(u"false");
            return;
        case JsonKind::Null:
            out.append(u"null");
            return;
        case JsonKind::Array:
            out.push_back(u'[');
            // Elements are separated by a comma with no space, so the values 1 and 2 give [1,2].
            for (size_t i = 0; i < value.Count(); ++i) {
                if (i != 0) {
                    out.push_back(u',');
                }
                AppendText(out, value.Element(i));
            }
            out.push_back(u']');
            return;
        case JsonKind::Object:
            out.push_back(u'{');
            // Count is taken as the number of members, each written as a quoted name, a colon and
            // its value, so a member a holding 1 gives {"a":1}.
            for (size_t i = 0; i < value.Count(); ++i) {
                if (i != 0) {
                    out.push_back(u',');
                }
                AppendQuoted(out, value.MemberName(i));
                out.push_back(u':');
                AppendText(out, value.MemberValue(i));
            }
            out.push_back(u'}');
            return;
    }
}

}  // namespace

std::u16string JsonText(JsonValue value) {
    std::u16string out;
    AppendText(out, value);
    return out;
}

// The same form a member takes inside an object, without braces: name a with true gives "a":true.
std::u16string JsonMemberText(std::u16string_view name, JsonValue value) {
    std::u16string out;
    AppendQuoted(out, name);
    out.push_back(u':');
    AppendText(out, value);
    return out;
}

}  // namespace rtl
