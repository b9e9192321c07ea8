// Entry texts: the compact text of a parsed value, numbers as written and
// only the double quote escaped in strings.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "platform/rtl/json.h"
#include "tests/rtl/printable.h"

namespace {

using rtl::JsonDocument;

// A parsed text and the entry text expected for its root.
struct TextCase {
    std::u16string json;
    std::u16string text;
};

void PrintTo(const TextCase& c, std::ostream* out) {
    *out << rtl_test::Printable(c.json);
}

// Escapes are decoded except \", which stays escaped. That is why `"a\\b"` renders as "a\b".
// Whitespace and a leading U+FEFF are dropped, and duplicate members stay in order.
const TextCase kTextCases[] = {
    {u"16.130", u"16.130"},
    {u"1.6e1", u"1.6e1"},
    {u"-0", u"-0"},
    {u"1E+2", u"1E+2"},
    {u"0.1613", u"0.1613"},
    {u"1234567", u"1234567"},
    {u"12345678", u"12345678"},
    {u"-12.50E-03", u"-12.50E-03"},
    {u"true", u"true"},
    {u"false", u"false"},
    {u"null", u"null"},
    {u"\"2015-04-22\"", u"\"2015-04-22\""},
    {uR"("5\"3")", uR"("5\"3")"},
    {uR"("a\\b")", uR"("a\b")"},
    {uR"("\/\u0041\u00e9")", u"\"/A\u00e9\""},
    {uR"("line\nbreak\ttab")", u"\"line\nbreak\ttab\""},
    {u"\"raw\x01\"", u"\"raw\x01\""},
    {u"\"人民币\"", u"\"人民币\""},
    {u" [ 1 , \"x\" , [ ] , { } ] ", u"[1,\"x\",[],{}]"},
    {u"{ \"b\" : 1 , \"a\" : 2 , \"b\" : 3 }", uR"({"b":1,"a":2,"b":3})"},
    {uR"({"q\"n":{"x":[1.0,-0,{"y":null}]}})", uR"({"q\"n":{"x":[1.0,-0,{"y":null}]}})"},
    {u"\uFEFF{\"a\":[]}", u"{\"a\":[]}"},
};

class JsonTextCase : public testing::TestWithParam<TextCase> {};

TEST_P(JsonTextCase, RendersEntryText) {
    const auto document = JsonDocument::Parse(GetParam().json);
    ASSERT_TRUE(document);
    // Renders the root of each parsed case and compares it with the expected text.
    EXPECT_EQ(rtl::JsonText(document->Root()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonTextCase, testing::ValuesIn(kTextCases));

// Each member is written as its quoted name, with " escaped, then a colon and the value's entry
// text. The name k"ey therefore comes out as "k\"ey".
TEST(JsonMemberText, WritesNameColonValue) {
    const auto document = JsonDocument::Parse(
        uR"({"a":"5\"3","date":"2015-04-22","amount":100,"k\"ey":[1,{"z":true}],"b":"c\\d"})");
    ASSERT_TRUE(document);
    const rtl::JsonValue root = document->Root();
    const char16_t* const expected[] = {
        uR"("a":"5\"3")",   uR"("date":"2015-04-22")",
        uR"("amount":100)", uR"("k\"ey":[1,{"z":true}])",
        uR"("b":"c\d")",
    };
    ASSERT_EQ(root.Count(), std::size(expected));
    for (size_t i = 0; i < root.Count(); ++i) {
        EXPECT_EQ(rtl::JsonMemberText(root.MemberName(i), root.MemberValue(i)), expected[i]) << i;
    }
}

// A document exactly at the nesting limit must render whole, with no level lost.
TEST(JsonText, DeepestDocumentRenders) {
    std::u16string text(rtl::kJsonMaxDepth, u'[');
    text.append(rtl::kJsonMaxDepth, u']');
    const auto document = JsonDocument::Parse(text);
    ASSERT_TRUE(document);
    EXPECT_EQ(rtl::JsonText(document->Root()), text);
}

}  // namespace
