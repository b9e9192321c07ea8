// What the reader keeps of a parsed value: decoded strings, member order and
// duplicates, positions, and the nesting limit.
#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/rtl/json.h"
#include "tests/rtl/printable.h"

namespace {

using rtl::JsonDocument;
using rtl::JsonKind;

// A string text and the content its decoding should give.
struct DecodeCase {
    std::u16string json;
    std::u16string content;
};

void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << rtl_test::Printable(c.json);
}

// An escaped surrogate pair decodes to one supplementary character, which is two code units. The
// cases at 7 and 8 units are counted after decoding, so escapes and raw text both cross that
// length.
const DecodeCase kDecodeCases[] = {
    {u"\"plain\"", u"plain"},
    {u"\"\"", u""},
    {uR"("5\"3")", u"5\"3"},
    {uR"("a\\b")", u"a\\b"},
    {uR"("\/")", u"/"},
    {uR"("\b\f\n\r\t")", u"\b\f\n\r\t"},
    {uR"("\u00e9\u00C9")", u"\u00e9\u00c9"},
    {uR"("\u0000")", std::u16string(1, u'\0')},
    {uR"("\uD83D\uDE00")", u"\U0001F600"},
    {u"\"\U0001F600\"", u"\U0001F600"},
    {u"\"人民币\"", u"人民币"},
    {u"\"raw\x01\ttab\"", u"raw\x01\ttab"},
    // Unpaired surrogates from escapes are kept as the code units they name.
    {uR"("\uD800x")", std::u16string{0xD800, u'x'}},
    {uR"("\uDC00")", std::u16string{0xDC00}},
    {uR"(" lead \\ \"mid\" \n tail ")", u" lead \\ \"mid\" \n tail "},
    // Around the length that a node holds itself.
    {u"\"1234567\"", u"1234567"},
    {u"\"12345678\"", u"12345678"},
    {uR"("\u0041\u0042\u0043\u0044\u0045\u0046\u0047")", u"ABCDEFG"},
    {uR"("\u0041\u0042\u0043\u0044\u0045\u0046\u0047\u0048")", u"ABCDEFGH"},
    {uR"("abcdefg\n")", u"abcdefg\n"},
};

class JsonDecode : public testing::TestWithParam<DecodeCase> {};

// Checking the kind first keeps the empty-string case from passing through String() on a value of
// another kind, which also gives "".
TEST_P(JsonDecode, StringContentIsDecoded) {
    const auto document = JsonDocument::Parse(GetParam().json);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->Root().Kind(), JsonKind::String);
    EXPECT_EQ(document->Root().String(), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonDecode, testing::ValuesIn(kDecodeCases));

// Escaped and plain strings sit side by side, so decoded text from one must not spill into or
// shift its neighbours.
TEST(JsonValue, EscapedAndPlainStringsMixInOneDocument) {
    const auto document =
        JsonDocument::Parse(uR"(["a\nb", "plain", {"k\"ey": "v\\"}, "last\t", "end"])");
    ASSERT_TRUE(document);
    const rtl::JsonValue root = document->Root();
    ASSERT_EQ(root.Count(), 5u);
    EXPECT_EQ(root.Element(0).String(), u"a\nb");
    EXPECT_EQ(root.Element(1).String(), u"plain");
    EXPECT_EQ(root.Element(2).MemberName(0), u"k\"ey");
    EXPECT_EQ(root.Element(2).MemberValue(0).String(), u"v\\");
    EXPECT_EQ(root.Element(3).String(), u"last\t");
    EXPECT_EQ(root.Element(4).String(), u"end");
}

TEST(JsonValue, ObjectKeepsOrderAndDuplicates) {
    const auto document = JsonDocument::Parse(uR"({"b":1,"a":2,"b":3,"c":{"x":[]}})");
    ASSERT_TRUE(document);
    const rtl::JsonValue root = document->Root();
    ASSERT_EQ(root.Kind(), JsonKind::Object);
    ASSERT_EQ(root.Count(), 4u);
    const char16_t* const names[] = {u"b", u"a", u"b", u"c"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(root.MemberName(i), names[i]) << i;
    }
    // The second "b" keeps its own value, 3, so duplicates are separate members, not merged.
    EXPECT_EQ(root.MemberValue(2).NumberText(), u"3");
    EXPECT_EQ(root.MemberValue(3).MemberValue(0).Kind(), JsonKind::Array);
    EXPECT_EQ(root.MemberValue(3).MemberValue(0).Count(), 0u);
}

// The number keeps the text it was written with, exponent and all.
TEST(JsonValue, ArrayKeepsKindsInOrder) {
    const auto document = JsonDocument::Parse(u"[ \"s\", -1.5e3, true, false, null, [0], {} ]");
    ASSERT_TRUE(document);
    const rtl::JsonValue root = document->Root();
    const JsonKind kinds[] = {JsonKind::String, JsonKind::Number, JsonKind::True,  JsonKind::False,
                              JsonKind::Null,   JsonKind::Array,  JsonKind::Object};
    ASSERT_EQ(root.Count(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) {
        EXPECT_EQ(root.Element(i).Kind(), kinds[i]) << i;
    }
    EXPECT_EQ(root.Element(1).NumberText(), u"-1.5e3");
    EXPECT_EQ(root.Element(5).Element(0).NumberText(), u"0");
}

// Find is exact and case-sensitive and takes the first of duplicates, so "retData" gives 2, not 3.
// A trailing space or a different case finds nothing, and "" names no member here.
TEST(JsonValue, FindTakesFirstOfExactName) {
    const auto document =
        JsonDocument::Parse(uR"({"RetData":0,"retdata":1,"retData":2,"retData":3,"q\"":4})");
    ASSERT_TRUE(document);
    const rtl::JsonValue root = document->Root();
    const auto found = root.Find(u"retData");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->NumberText(), u"2");
    EXPECT_EQ(root.Find(u"q\"")->NumberText(), u"4");
    EXPECT_FALSE(root.Find(u"RETDATA"));
    EXPECT_FALSE(root.Find(u"retData "));
    EXPECT_FALSE(root.Find(u""));
}

// Members of nested objects and of objects inside arrays are not searched.
TEST(JsonValue, FindLooksAtTopLevelMembersOnly) {
    const auto document = JsonDocument::Parse(uR"({"outer":{"retData":1},"list":[{"retData":2}]})");
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->Root().Find(u"retData"));
}

// Count, String, NumberText and Find on a value of another kind give 0, "" or nothing instead of
// throwing.
TEST(JsonValue, ReadsOfOtherKindsGiveNothing) {
    const auto document = JsonDocument::Parse(uR"([1,"s",{"a":1}])");
    ASSERT_TRUE(document);
    const rtl::JsonValue number = document->Root().Element(0);
    const rtl::JsonValue string = document->Root().Element(1);
    EXPECT_EQ(number.Count(), 0u);
    EXPECT_EQ(number.String(), u"");
    EXPECT_EQ(string.NumberText(), u"");
    EXPECT_FALSE(number.Find(u"a"));
    EXPECT_FALSE(document->Root().Find(u"a"));
}

// Indexed reads throw std::out_of_range both past the end and on a value of the wrong kind, unlike
// the reads above.
TEST(JsonValue, ReadsPastTheEndOrOfTheWrongKindThrow) {
    const auto document = JsonDocument::Parse(uR"({"list":[1,2],"n":3})");
    ASSERT_TRUE(document);
    const rtl::JsonValue root = document->Root();
    const rtl::JsonValue list = root.MemberValue(0);
    EXPECT_THROW(list.Element(2), std::out_of_range);
    EXPECT_THROW(root.MemberName(2), std::out_of_range);
    EXPECT_THROW(root.MemberValue(2), std::out_of_range);
    EXPECT_THROW(root.Element(0), std::out_of_range);
    EXPECT_THROW(list.MemberName(0), std::out_of_range);
    EXPECT_THROW(root.MemberValue(1).Element(0), std::out_of_range);
}

// The handle is taken before the move and read after the optional is reset. It must still reach
// the decoded "v\n" held by the moved-to document.
TEST(JsonValue, HandlesOutliveMovesOfTheDocument) {
    auto parsed = JsonDocument::Parse(uR"({"k":"v\n"})");
    ASSERT_TRUE(parsed);
    const rtl::JsonValue value = parsed->Root().MemberValue(0);
    JsonDocument moved = std::move(*parsed);
    parsed.reset();
    EXPECT_EQ(value.String(), u"v\n");
    EXPECT_EQ(moved.Root().MemberName(0), u"k");
}

// Parse keeps its own copy, so overwriting the source text changes nothing read afterwards.
TEST(JsonValue, DocumentOwnsItsText) {
    std::u16string text = u"{\"name\":\"value\"}";
    const auto document = JsonDocument::Parse(text);
    ASSERT_TRUE(document);
    text.assign(text.size(), u'x');
    EXPECT_EQ(document->Root().MemberName(0), u"name");
    EXPECT_EQ(document->Root().MemberValue(0).String(), u"value");
}

// ParseInText returns views into the caller's text for names, plain strings and numbers, so that
// text must stay alive and unchanged while they are read. Decoded escapes and the short "short"
// come from the document instead.
TEST(JsonValue, ADocumentInItsTextReadsTheTextWhereItStands) {
    const std::u16string text =
        u"{\"a long member name\":[\"a long plain string\",\"an \\\"escaped\\\" one\","
        u"-1234.5678e-9,\"short\",7]}";
    rtl::JsonParseError error;
    const auto inText = JsonDocument::ParseInText(text, error);
    const auto copied = JsonDocument::Parse(text);
    ASSERT_TRUE(inText);
    ASSERT_TRUE(copied);
    EXPECT_EQ(rtl::JsonText(inText->Root()), rtl::JsonText(copied->Root()));
    // True when part lies wholly inside text's storage.
    const auto within = [&](std::u16string_view part) {
        return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
    };
    const rtl::JsonValue values = inText->Root().MemberValue(0);
    EXPECT_TRUE(within(inText->Root().MemberName(0)));
    EXPECT_TRUE(within(values.Element(0).String()));
    EXPECT_TRUE(within(values.Element(2).NumberText()));
    // Decoded escapes are the document's own, and so is what a node holds.
    EXPECT_EQ(values.Element(1).String(), u"an \"escaped\" one");
    EXPECT_FALSE(within(values.Element(1).String()));
    EXPECT_FALSE(within(values.Element(3).String()));
    EXPECT_FALSE(within(copied->Root().MemberName(0)));

    // "[1," ends too early, so the offset is its length, 3.
    EXPECT_FALSE(JsonDocument::ParseInText(u"[1,", error));
    EXPECT_EQ(error.offset, 3u);
}

// Of 100000 characters, every thousandth in the escaped copy is \", giving 100 quotes after
// decoding. The trailing "x" checks that reading resumes correctly after the long strings.
TEST(JsonValue, LongStringsKeepEveryCharacter) {
    std::u16string plain;
    std::u16string escaped;
    std::u16string decoded;
    for (size_t i = 0; i < 100000; ++i) {
        const auto c = static_cast<char16_t>(u'a' + i % 26);
        plain.push_back(c);
        escaped.append(i % 1000 == 0 ? u"\\\"" : std::u16string(1, c));
        decoded.append(i % 1000 == 0 ? u"\"" : std::u16string(1, c));
    }
    const auto document = JsonDocument::Parse(u"[\"" + plain + u"\",\"" + escaped + u"\",\"x\"]");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Root().Element(0).String(), plain);
    EXPECT_EQ(document->Root().Element(1).String(), decoded);
    EXPECT_EQ(document->Root().Element(2).String(), u"x");
}

// Wraps inner in depth copies of open and close, so Nested(2, u"[", u"7", u"]") gives "[[7]]".
std::u16string Nested(size_t depth, std::u16string_view open, std::u16string_view inner,
                      std::u16string_view close) {
    std::u16string text;
    for (size_t i = 0; i < depth; ++i) {
        text.append(open);
    }
    text.append(inner);
    for (size_t i = 0; i < depth; ++i) {
        text.append(close);
    }
    return text;
}

// Each "{\"a\":" opens one level and each "[{\"a\":" opens two. With inner "{}" adding one more
// level, the last case is expected to pass the limit.
TEST(JsonDepth, LimitIsExactlyMaxDepth) {
    EXPECT_TRUE(JsonDocument::Parse(Nested(rtl::kJsonMaxDepth, u"[", u"", u"]")));
    EXPECT_FALSE(JsonDocument::Parse(Nested(rtl::kJsonMaxDepth + 1, u"[", u"", u"]")));
    EXPECT_TRUE(JsonDocument::Parse(Nested(rtl::kJsonMaxDepth, u"{\"a\":", u"1", u"}")));
    EXPECT_FALSE(JsonDocument::Parse(Nested(rtl::kJsonMaxDepth + 1, u"{\"a\":", u"1", u"}")));
    EXPECT_TRUE(JsonDocument::Parse(Nested(rtl::kJsonMaxDepth / 2, u"[{\"a\":", u"1", u"}]")));
    EXPECT_FALSE(JsonDocument::Parse(Nested(rtl::kJsonMaxDepth / 2, u"[{\"a\":", u"{}", u"}]")));
}

// Ten thousand siblings two levels deep leave the total depth at three, since depth counts nesting
// and not how many values there are.
TEST(JsonDepth, SiblingsDoNotAddDepth) {
    std::u16string text = u"[";
    for (size_t i = 0; i < 10000; ++i) {
        text.append(i == 0 ? u"[[]]" : u",[[]]");
    }
    text.append(u"]");
    const auto document = JsonDocument::Parse(text);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->Root().Count(), 10000u);
    EXPECT_EQ(document->Root().Element(9999).Count(), 1u);
}

// Nesting far past the limit, closed or not, must make Parse give nothing.
TEST(JsonDepth, VeryDeepNestingFailsCleanly) {
    EXPECT_FALSE(JsonDocument::Parse(std::u16string(100000, u'[')));
    EXPECT_FALSE(JsonDocument::Parse(Nested(100000, u"[", u"", u"]")));
    EXPECT_FALSE(JsonDocument::Parse(Nested(100000, u"{\"a\":", u"0", u"}")));
}

// Walks down kJsonMaxDepth levels of one-element arrays to the 7 at the bottom, reassigning the
// handle at each step.
TEST(JsonDepth, DeepestDocumentReadsToTheBottom) {
    const auto document = JsonDocument::Parse(Nested(rtl::kJsonMaxDepth, u"[", u"7", u"]"));
    ASSERT_TRUE(document);
    rtl::JsonValue value = document->Root();
    for (size_t i = 0; i < rtl::kJsonMaxDepth; ++i) {
        ASSERT_EQ(value.Count(), 1u);
        value = value.Element(0);
    }
    EXPECT_EQ(value.NumberText(), u"7");
}

}  // namespace
