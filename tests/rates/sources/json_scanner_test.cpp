#include "tools/rates/sources/json_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/rates/book/daily_rates.h"

namespace rates {
namespace {

using Kind = JsonNode::Kind;

TEST(JsonScannerTest, KeepsNumberTextsAndDecodesStrings) {
    const JsonNode root = ReadJson(
        "\xEF\xBB\xBF { \"a\" : [ 1.0, -0.5e+3, 0 ],\n"
        " \"b\": \"x\\\"\\\\\\/\\n\\u0414\\ud83d\\ude00\xD0\x94\", \"c\": [true, false, null, {}] "
        "}");
    ASSERT_TRUE(root.Is(Kind::Object));
    const JsonNode& numbers = *root.Find("a");
    ASSERT_EQ(numbers.elements.size(), 3u);
    EXPECT_EQ(numbers.elements[0].text, "1.0");
    EXPECT_EQ(numbers.elements[1].text, "-0.5e+3");
    EXPECT_EQ(numbers.elements[2].text, "0");
    const JsonNode& string = *root.Find("b");
    EXPECT_EQ(string.text, "x\"\\/\n\xD0\x94\xF0\x9F\x98\x80\xD0\x94");
    EXPECT_EQ(string.line, 2u);
    const JsonNode& rest = *root.Find("c");
    EXPECT_TRUE(rest.elements[0].Is(Kind::True));
    EXPECT_TRUE(rest.elements[1].Is(Kind::False));
    EXPECT_TRUE(rest.elements[2].Is(Kind::Null));
    EXPECT_TRUE(rest.elements[3].Is(Kind::Object));
    EXPECT_EQ(root.Find("d"), nullptr);
}

std::vector<std::string> NotJsonTexts() {
    const std::string deep =
        std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    return {
        "",
        "  ",
        "[1] [2]",
        "[1]x",
        "{\"a\":1}}",
        "{\"a\":1,\"a\":2}",
        "{\"a\":1,}",
        "[1,]",
        "[,1]",
        "{a:1}",
        "{\"a\" 1}",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "[+1]",
        "[0x10]",
        "[NaN]",
        "[Infinity]",
        "[tru]",
        "[nul]",
        "[\"a\nb\"]",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\\ud83d\"]",
        "[\"\\ude00\"]",
        "[\"\\ud83d\\u0041\"]",
        "['a']",
        deep,
    };
}

TEST(JsonScannerTest, RefusesWhatIsNotOneJsonValue) {
    for (const std::string& text : NotJsonTexts()) {
        EXPECT_THROW(ReadJson(text), RatesFormatError) << text;
    }
    EXPECT_NO_THROW(ReadJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')));
}

constexpr std::string_view kKept[] = {"kept", "rate"};

TEST(JsonScannerTest, KeepsOnlyTheMembersNamedAtAnyDepth) {
    const JsonNode root = ReadJson(
        "{\"other\": {\"rate\": \"9\"}, \"kept\": [{\"rate\": \"4.2500\", \"name\": "
        "\"\\u0414\xD0\x94\", \"n\": 1e5},\n{\"rate\": 1.10, \"kept\": {\"x\": [1, 2]}}]}",
        kKept);
    ASSERT_EQ(root.members.size(), 1u);
    const JsonNode& kept = *root.Find("kept");
    ASSERT_EQ(kept.elements.size(), 2u);
    ASSERT_EQ(kept.elements[0].members.size(), 1u);
    EXPECT_EQ(RequireMember(kept.elements[0], "rate", Kind::String, "entry 1").text, "4.2500");
    const JsonNode& second = kept.elements[1];
    EXPECT_EQ(second.line, 2u);
    EXPECT_EQ(RequireMember(second, "rate", Kind::Number, "entry 2").text, "1.10");
    const JsonNode& inner = RequireMember(second, "kept", Kind::Object, "entry 2");
    EXPECT_TRUE(inner.members.empty());
    EXPECT_EQ(root.Find("other"), nullptr);
}

TEST(JsonScannerTest, KeepsAMemberWhoseNameIsWrittenWithEscapes) {
    const JsonNode root = ReadJson("{\"\\u006bept\": 7, \"r\\u0061te\": \"1\"}", kKept);
    EXPECT_EQ(RequireMember(root, "kept", Kind::Number, "the reply").text, "7");
    EXPECT_EQ(RequireMember(root, "rate", Kind::String, "the reply").text, "1");
}

TEST(JsonScannerTest, RefusesTheSameInMembersPassedOver) {
    std::vector<std::string> values = NotJsonTexts();
    std::string manyNames = "{";
    for (int name = 0; name < 40; ++name) {
        manyNames += "\"n" + std::to_string(name) + "\":" + std::to_string(name) + ",";
    }
    values.push_back(manyNames + "\"n7\":0}");
    values.push_back("{\"a\":1,\"\\u0061\":2}");
    values.push_back("{\"\\u0061\":1,\"b\":2,\"\\u0061\":3}");
    values.push_back(manyNames + "\"\\u006e39\":0}");
    for (const std::string& value : values) {
        const std::string text = "{\"kept\": 1,\n\"other\": " + value + "}";
        try {
            ReadJson(text);
            ADD_FAILURE() << "read whole: " << text;
        } catch (const RatesFormatError& whole) {
            try {
                ReadJson(text, kKept);
                ADD_FAILURE() << "read with members passed over: " << text;
            } catch (const RatesFormatError& passedOver) {
                EXPECT_STREQ(passedOver.what(), whole.what()) << text;
            }
        }
    }
    EXPECT_NO_THROW(ReadJson("{\"other\": " + manyNames + "\"n40\":0}}", kKept));
}

TEST(JsonScannerTest, RefusesEveryCutOfAnObject) {
    const std::string whole =
        "{\"data\":[{\"unit\":100.0,\"rate\":\"5.07\",\"ok\":true}],\"n\":null}";
    ASSERT_NO_THROW(ReadJson(whole));
    for (std::size_t size = 0; size < whole.size(); ++size) {
        EXPECT_THROW(ReadJson(whole.substr(0, size)), RatesFormatError) << size;
    }
}

TEST(JsonScannerTest, NamesTheLineOfTheFault) {
    try {
        ReadJson("[\n1,\n2,\n]");
        FAIL() << "read";
    } catch (const RatesFormatError& error) {
        EXPECT_EQ(error.line, 4u);
    }
}

TEST(JsonScannerTest, RequireMemberNamesWhatIsMissingOrWrong) {
    const JsonNode root = ReadJson("{\"a\":\"1\"}");
    EXPECT_EQ(RequireMember(root, "a", Kind::String, "entry 1").text, "1");
    try {
        RequireMember(root, "a", Kind::Number, "entry 1");
        FAIL() << "taken";
    } catch (const RatesFormatError& error) {
        EXPECT_STREQ(error.what(), "line 1: entry 1: a is a string, not a number");
    }
    EXPECT_THROW(RequireMember(root, "b", Kind::String, "entry 1"), RatesFormatError);
}

}  // namespace
}  // namespace rates
