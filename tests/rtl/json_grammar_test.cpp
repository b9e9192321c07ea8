// Which texts the reader takes as exactly one JSON value.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/json.h"
#include "tests/rtl/printable.h"

namespace {

// One text fed to Parse, and whether Parse should give a document for it.
struct GrammarCase {
    std::u16string text;
    bool accepted;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing case.
// Printable renders the UTF-16 text.
void PrintTo(const GrammarCase& c, std::ostream* out) {
    *out << rtl_test::Printable(c.text) << (c.accepted ? " (accepted)" : " (rejected)");
}

// The explicit length 12 keeps the NUL inside "\"nul\0inside\"": quote, n, u, l, NUL, six letters
// and quote. The u16string constructor from a pointer alone would stop at the NUL. Raw control
// characters and a lone escaped surrogate are expected to pass. Only one leading U+FEFF is
// allowed. Form feed, vertical tab, U+00A0 and U+3000 are not whitespace here.
const GrammarCase kGrammarCases[] = {
    // Numbers.
    {u"0", true},
    {u"-0", true},
    {u"7", true},
    {u"-12", true},
    {u"16.130", true},
    {u"0.5", true},
    {u"1e5", true},
    {u"1E+2", true},
    {u"1e-2", true},
    {u"-0.0e0", true},
    {u"01", false},
    {u"-01", false},
    {u"00", false},
    {u"1.", false},
    {u".5", false},
    {u"-", false},
    {u"-.5", false},
    {u"1e", false},
    {u"1e+", false},
    {u"1.e3", false},
    {u"+1", false},
    {u"--1", false},
    {u"1.5.3", false},
    {u"0x1A", false},
    {u"1,5", false},
    {u"NaN", false},
    {u"Infinity", false},
    // Literals.
    {u"true", true},
    {u"false", true},
    {u"null", true},
    {u"tru", false},
    {u"truex", false},
    {u"True", false},
    {u"nul", false},
    {u"nulll", false},
    // Strings.
    {u"\"\"", true},
    {uR"("\" \\ \/ \b \f \n \r \t \u00e9 \uABCD \uabcd")", true},
    {u"\"tab\there\x01\x1F\"", true},
    {std::u16string(u"\"nul\0inside\"", 12), true},
    {uR"("\uD800")", true},
    {u"\"abc", false},
    {u"\"", false},
    {uR"("\")", false},
    {uR"("\x41")", false},
    {uR"("\'")", false},
    {uR"("\a")", false},
    {uR"("\U00e9")", false},
    {uR"("\u12")", false},
    {uR"("\u12G4")", false},
    {uR"("\u")", false},
    {u"'single'", false},
    // Arrays and objects.
    {u"[]", true},
    {u"{}", true},
    {u"[1,\"a\",true,false,null,[],{}]", true},
    {u"{\"a\":1,\"a\":2}", true},
    {u"{\"\":0}", true},
    {u"[1,]", false},
    {u"{\"a\":1,}", false},
    {u"[,]", false},
    {u"[,1]", false},
    {u"{,}", false},
    {u"[1 2]", false},
    {u"[1,,2]", false},
    {u"{\"a\" 1}", false},
    {u"{\"a\":}", false},
    {u"{\"a\"}", false},
    {u"{1:2}", false},
    {u"{'a':1}", false},
    {u"{a:1}", false},
    {u"[1}", false},
    {u"{\"a\":1]", false},
    {u"[[1]", false},
    {u"[1]]", false},
    {u"[", false},
    {u"{", false},
    {u"{\"a\":1", false},
    // Whitespace, byte-order mark and what follows the value.
    {u" \t\r\n{ \"a\" : [ 1 , 2 ] }\r\n\t ", true},
    {u"\uFEFF{}", true},
    {u"\uFEFF 1", true},
    {u"", false},
    {u" \t\r\n", false},
    {u"\uFEFF", false},
    {u"\uFEFF\uFEFF{}", false},
    {u" \uFEFF{}", false},
    {u"{}\uFEFF", false},
    {u"[1,\uFEFF2]", false},
    {u"\u00A0{}", false},
    {u"{}\u00A0", false},
    {u"[1,\u00A02]", false},
    {u"[1,\u30002]", false},
    {u"\f[]", false},
    {u"[\f1]", false},
    {u"[1\v]", false},
    {std::u16string(u"[1]\0", 4), false},
    {u"{}x", false},
    {u"{} {}", false},
    {u"1 2", false},
    {u"\"a\" \"b\"", false},
};

// An empty fixture; TestWithParam supplies GetParam for each case.
class JsonGrammar : public testing::TestWithParam<GrammarCase> {};

TEST_P(JsonGrammar, AcceptsExactlyOneValue) {
    const GrammarCase& c = GetParam();
    // Only whether a document comes back is checked, not its content.
    EXPECT_EQ(rtl::JsonDocument::Parse(c.text).has_value(), c.accepted);
}

// Makes one test per table entry, numbered in table order.
INSTANTIATE_TEST_SUITE_P(Cases, JsonGrammar, testing::ValuesIn(kGrammarCases));

// Where a text stops being JSON: the offset of the first code unit that
// cannot continue it, or the text's length when it ends too early.
struct StopCase {
    std::u16string text;
    // A count of UTF-16 code units. When the text ends too early it equals the length, so "[1,2"
    // stops at 4.
    size_t offset;
    // Expected true only when nesting passes kJsonMaxDepth.
    bool tooDeep;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << rtl_test::Printable(c.text);
}

// "{}x" stops at 2, the x after a complete value. In `"\x"` the stop is at 2, the x after the
// backslash. `["a\` has no character after its backslash, so it stops at its length, 4.
// kJsonMaxDepth + 1 opening brackets stop at offset kJsonMaxDepth, the bracket that would open one
// level too many.
const StopCase kStopCases[] = {
    {u"", 0, false},
    {u" \t ", 3, false},
    {u"tru", 0, false},
    {u"[1,]", 3, false},
    {u"[1 2]", 3, false},
    {u"{\"a\" 1}", 5, false},
    {u"{\"a\":}", 5, false},
    {u"\"abc", 4, false},
    {uR"("\x")", 2, false},
    {uR"(["a\)", 4, false},
    {u"{}x", 2, false},
    {u"[1,2", 4, false},
    {u"-", 1, false},
    {std::u16string(rtl::kJsonMaxDepth + 1, u'['), rtl::kJsonMaxDepth, true},
};

class JsonStop : public testing::TestWithParam<StopCase> {};

TEST_P(JsonStop, ReportsWhereReadingStopped) {
    const StopCase& c = GetParam();
    // Starting from {99, true} shows that Parse writes both fields, setting tooDeep back to false
    // where nesting is not the cause.
    rtl::JsonParseError error{99, true};
    EXPECT_FALSE(rtl::JsonDocument::Parse(c.text, error).has_value());
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_EQ(error.tooDeep, c.tooDeep);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonStop, testing::ValuesIn(kStopCases));

}  // namespace
