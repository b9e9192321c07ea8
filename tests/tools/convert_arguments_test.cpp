/*
 * Checks how the convert command reads its arguments. ResolveCurrency turns a code or a whole
 * catalogue entry into an entry, and ParseArguments builds a request from an optional --host and
 * --date, two currencies and an amount. RunConvertCommand turns bad usage or a failed exchange
 * into an exit status and a single line on standard error. Only the last test reaches for a
 * network address, and it aims at a port that refuses.
 */
#include <gtest/gtest.h>

#include "platform/rtl/text.h"
#include "settings.h"
#include "tests/support/refusing_port.h"
#include "tools/convert/convert_command.h"

namespace convert_tool {
namespace {

TEST(ResolveCurrency, TakesACodeInAnyCaseOrAWholeEntry) {
    struct Case {
        std::u16string_view given;
        std::u16string_view entry;  // empty: not in the catalogue
    };
    // A code matches in any letter case; a name alone, a name with another code, or a trailing
    // space finds nothing.
    const Case cases[] = {
        {u"CNY", u"人民币 CNY"},
        {u"usd", u"美元 USD"},
        {u"Pkr", u"巴基斯坦卢比 PKR"},
        {u"人民币 CNY", u"人民币 CNY"},
        {u"人民币", u""},
        {u"人民币 USD", u""},
        {u"XYZ", u""},
        {u"", u""},
        {u"CNY ", u""},
    };
    for (const Case& c : cases) {
        const auto entry = ResolveCurrency(c.given);
        // value_or turns "not found" into the empty entry, so both outcomes compare in one
        // expression.
        EXPECT_EQ(entry.value_or(u""), c.entry);
    }
}

TEST(ParseArguments, ReadsHostCurrenciesAndAmount) {
    const ParsedArguments parsed =
        ParseArguments({u"--host", u"127.0.0.1:9000", u"CNY", u"日元 JPY", u"1 000"});
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->host, u"127.0.0.1:9000");
    EXPECT_EQ(parsed.request->fromEntry, u"人民币 CNY");
    EXPECT_EQ(parsed.request->toEntry, u"日元 JPY");
    EXPECT_EQ(parsed.request->amount, u"1 000");
}

TEST(ParseArguments, TakesADateOnlyInItsShape) {
    struct Case {
        std::u16string_view date;
        bool taken;
    };
    // Only the shape is checked: four, two and two ASCII digits joined by hyphens. So 2015-02-30
    // passes, while fullwidth digits, a missing zero or trailing query text are refused.
    for (const Case& c : {
             Case{u"2015-04-25", true},
             // A day that no calendar has is the service's to refuse.
             Case{u"2015-02-30", true},
             Case{u"2015-4-25", false},
             Case{u"20150425", false},
             Case{u"2015-04-25x", false},
             Case{u"2015/04/25", false},
             Case{u"２０１５-04-25", false},
             Case{u"2015-04-25&x=1", false},
             Case{u"", false},
         }) {
        const ParsedArguments parsed =
            ParseArguments({u"--date", std::u16string(c.date), u"CNY", u"USD", u"1"});
        EXPECT_EQ(parsed.request.has_value(), c.taken) << rtl::Utf16ToUtf8(c.date);
        if (parsed.request) {
            EXPECT_EQ(parsed.request->date, c.date);
        }
    }
    // Without --date the date is empty; a --date at the end with no value refuses the whole
    // command line.
    EXPECT_EQ(ParseArguments({u"CNY", u"USD", u"1"}).request->date, u"");
    EXPECT_FALSE(ParseArguments({u"CNY", u"USD", u"1", u"--date"}).request);
}

TEST(ParseArguments, DefaultsToTheBuildsServiceHostAndKeepsOddAmounts) {
    // Amounts are not checked here: negative, empty or non-numeric text reaches the request
    // unchanged.
    for (const std::u16string amount : {u"-5", u"", u"abc", u"一百"}) {
        const ParsedArguments parsed = ParseArguments({u"CNY", u"USD", amount});
        ASSERT_TRUE(parsed.request);
        EXPECT_EQ(parsed.request->host, ConversionServiceHost);
        EXPECT_EQ(parsed.request->amount, amount);
    }
}

TEST(ParseArguments, RefusesBadUsage) {
    // Each case must give the usage status, nothing on standard output, and exactly one line on
    // standard error, whose only line feed is its last character.
    const std::vector<std::vector<std::u16string>> cases = {
        {},
        {u"CNY", u"USD"},
        {u"CNY", u"USD", u"1", u"2"},
        {u"XYZ", u"USD", u"1"},
        {u"CNY", u"美元", u"1"},
        {u"--host"},
        {u"--host", u"a/b", u"CNY", u"USD", u"1"},
        {u"--host", u"", u"CNY", u"USD", u"1"},
        {u"--host", u"a\r\nX: y", u"CNY", u"USD", u"1"},
        {u"--verbose", u"CNY", u"USD", u"1"},
        {u"--date", u"25.04.2015", u"CNY", u"USD", u"1"},
        {u"CNY", u"USD", u"1", u"--date"},
    };
    for (const auto& arguments : cases) {
        const CommandResult result = RunConvertCommand(arguments);
        EXPECT_EQ(result.exitStatus, kExitUsage);
        EXPECT_TRUE(result.standardOutput.empty());
        ASSERT_FALSE(result.standardError.empty());
        // One line, ending in a line feed.
        EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1);
    }
}

TEST(RunConvertCommand, NoConversionPrintsTheReasonOnOneLineAndFailsWithOne) {
    // Nothing listens on the port: the exchange fails.
    const testing_support::RefusingPort nobody;
    const CommandResult result =
        RunConvertCommand({u"--host", nobody.Host(), u"CNY", u"USD", u"1"});
    EXPECT_EQ(result.exitStatus, kExitNoConversion);
    EXPECT_TRUE(result.standardOutput.empty());
    // Only this lead is compared; the text after it comes from the connection error and is not
    // checked.
    const std::string lead =
        "vantelle-convert: cannot connect to 127.0.0.1:" + std::to_string(nobody.Port()) + ": ";
    EXPECT_EQ(result.standardError.substr(0, lead.size()), lead);
    EXPECT_EQ(result.standardError.find('\n'), result.standardError.size() - 1);
}

}  // namespace
}  // namespace convert_tool
