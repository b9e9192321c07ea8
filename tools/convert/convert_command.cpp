/*
 * Turns command-line arguments into one conversion request, runs it, and maps the outcome to an
 * exit status, standard output and standard error. RunConvertCommand calls ParseArguments, which
 * yields help, a usage error or a request; only a request reaches QueryConversionResult. FROM and
 * TO are resolved against the currency catalogue, by whole entry or by code ignoring ASCII case.
 * Arguments quoted in messages pass through OneLine, so control characters cannot break a message
 * into extra lines.
 */
#include "tools/convert/convert_command.h"

#include <variant>

#include "conversion/conversion_query.h"
#include "conversion/currency_catalogue.h"
#include "platform/rtl/text.h"
#include "settings.h"

namespace convert_tool {

namespace {

// This usage line ends the help text and follows every usage error.
constexpr std::string_view kUsageLine =
    "usage: vantelle-convert [--host HOST[:PORT]] [--date YYYY-MM-DD] FROM TO AMOUNT";
constexpr std::string_view kHelp =
    "\n"
    "  FROM, TO  a currency code such as CNY, or a whole entry such as \"人民币 CNY\"\n"
    "  AMOUNT    sent to the conversion service exactly as given\n"
    "  --date    convert with the rates of that day (the nearest earlier one with rates)\n"
    "Prints the amount line, the rate line and the reference date.\n"
    "Exit status: 0 converted, 1 no conversion (standard error says why), 2 bad usage.\n";

// Only a–z change, so ideographs and other letters compare exactly.
char16_t ToUpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

// Strings of different lengths never match, while "cny" matches "CNY".
bool SameCodeIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// A host that could change the path or the request line is refused.
bool IsPlausibleHost(std::u16string_view host) {
    if (host.empty()) {
        return false;
    }
    for (const char16_t c : host) {
        if (c <= u' ' || c == 0x7F || c == u'/' || c == u'?' || c == u'#' || c == u'@' ||
            c == u'\\') {
            return false;
        }
    }
    return true;
}

// Text for a message in UTF-8, with control characters shown as "?" so the
// message stays one line.
std::string OneLine(std::u16string_view text) {
    std::u16string shown(text);
    for (char16_t& c : shown) {
        // This covers CR, LF and tab, which could otherwise split the message.
        if (c < u' ' || c == 0x7F) {
            c = u'?';
        }
    }
    return rtl::Utf16ToUtf8(shown);
}

// An argument quoted in a message.
std::string Quoted(std::u16string_view argument) {
    std::string quoted = "\"";
    quoted += OneLine(argument);
    quoted += '"';
    return quoted;
}

// YYYY-MM-DD in digits; whether it is a real day is for the service to say.
bool IsDateShape(std::u16string_view text) {
    if (text.size() != 10) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != u'-' : (text[i] < u'0' || text[i] > u'9')) {
            return false;
        }
    }
    return true;
}

// The request is left empty, which RunConvertCommand takes as bad usage.
ParsedArguments UsageError(std::string message) {
    ParsedArguments parsed;
    parsed.error = std::move(message);
    return parsed;
}

}  // namespace

// Each catalogue entry is split on spaces, and its second piece is compared as the code, so an
// entry such as "人民币 CNY" is found by itself or by "cny". The first entry in catalogue order that
// matches wins.
std::optional<std::u16string> ResolveCurrency(std::u16string_view codeOrEntry) {
    for (const std::u16string_view entry : conversion::kCurrencyCatalogue) {
        const conversion::PieceList pieces = conversion::SplitToList(entry, u" ");
        if (entry == codeOrEntry || SameCodeIgnoringCase(pieces.at(1), codeOrEntry)) {
            return std::u16string(entry);
        }
    }
    return std::nullopt;
}

ParsedArguments ParseArguments(const std::vector<std::u16string>& arguments) {
    // The settings' host is the default. A repeated --host or --date keeps its last value, and an
    // empty date means none was given.
    std::u16string host = ConversionServiceHost;
    std::u16string date;
    std::vector<std::u16string_view> positional;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string& argument = arguments[i];
        // Help returns at once, so arguments after it go unchecked; an error in an argument before
        // it has already been returned.
        if (argument == u"--help" || argument == u"-h") {
            ParsedArguments parsed;
            parsed.helpAsked = true;
            return parsed;
        }
        if (argument == u"--host") {
            if (i + 1 == arguments.size()) {
                return UsageError("--host needs a value");
            }
            // ++i consumes the value, which is taken as given even if it starts with '-'.
            host = arguments[++i];
            if (!IsPlausibleHost(host)) {
                return UsageError("not a host: " + Quoted(host));
            }
        } else if (argument == u"--date") {
            if (i + 1 == arguments.size()) {
                return UsageError("--date needs a value");
            }
            date = arguments[++i];
            if (!IsDateShape(date)) {
                return UsageError("not a date written YYYY-MM-DD: " + Quoted(date));
            }
        } else if (argument == u"--") {
            // Everything after "--" is positional, even "-5" or "--help".
            positional.insert(positional.end(),
                              arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              arguments.end());
            break;
        } else if (argument.size() > 1 && argument[0] == u'-' && positional.size() < 2) {
            // A negative amount such as -5 is positional; an option is only ever before it.
            return UsageError("unknown option: " + Quoted(argument));
        } else {
            positional.push_back(argument);
        }
    }
    // Exactly three positionals are needed, whether they came before "--" or after it.
    if (positional.size() != 3) {
        return UsageError("expected FROM, TO and AMOUNT");
    }
    const auto from = ResolveCurrency(positional[0]);
    if (!from) {
        return UsageError("unknown currency: " + Quoted(positional[0]));
    }
    const auto to = ResolveCurrency(positional[1]);
    if (!to) {
        return UsageError("unknown currency: " + Quoted(positional[1]));
    }
    ParsedArguments parsed;
    // The amount passes through untouched, and an empty date asks for no particular day.
    parsed.request = ConvertRequest{host, *from, *to, std::u16string(positional[2]), date};
    return parsed;
}

CommandResult RunConvertCommand(const std::vector<std::u16string>& arguments) {
    // The result holds the exit status, then standard output, then standard error: help goes to
    // output with status 0, and usage errors and failed conversions go to error.
    const ParsedArguments parsed = ParseArguments(arguments);
    if (parsed.helpAsked) {
        return {kExitConverted, std::string(kUsageLine) + std::string(kHelp), {}};
    }
    if (!parsed.request) {
        return {kExitUsage,
                {},
                "vantelle-convert: " + parsed.error + "; " + std::string(kUsageLine) + "\n"};
    }
    const ConvertRequest& request = *parsed.request;
    const auto result = conversion::QueryConversionResult(
        request.fromEntry, request.toEntry, request.amount, request.host, {}, request.date);
    // Any result other than an outcome is taken as a failure, and its detail becomes one line on
    // standard error.
    const auto* outcome = std::get_if<conversion::ConversionOutcome>(&result);
    if (outcome == nullptr) {
        const auto& failure = std::get<conversion::ConversionFailure>(result);
        return {kExitNoConversion, {}, "vantelle-convert: " + OneLine(failure.detail) + "\n"};
    }
    // The result's two lines are joined by CR LF; each printed line ends in LF alone.
    const std::u16string lines = rtl::ReplaceAll(outcome->ResultText, u"\r\n", u"\n");
    // A ResultText of "a\r\nb" prints as "a\nb\n", followed by DateText and a final LF.
    return {kExitConverted, rtl::Utf16ToUtf8(lines + u"\n" + outcome->DateText + u"\n"), {}};
}

}  // namespace convert_tool
