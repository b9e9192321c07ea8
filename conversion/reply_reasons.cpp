/*
 * Builds the detail lines of ConversionFailure for replies that cannot be read. Small helpers
 * supply the numbers and kind words, and any text taken from the reply passes through OneLine so
 * that a reason stays on a single line. ServiceErrorIn alone looks into the parsed root, and it
 * judges errNum by its digits rather than by a numeric value.
 */
#include "conversion/reply_reasons.h"

#include <cstdio>
#include <string>

namespace conversion {

namespace {

// How much of the text where reading stopped a reason quotes.
constexpr std::size_t kQuotedUnits = 16;

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string Number(std::size_t value) {
    return Ascii(std::to_string(value));
}

// Text from the reply, kept on one line: each control character as \uXXXX.
std::u16string OneLine(std::u16string_view text) {
    std::u16string line;
    for (const char16_t c : text) {
        if (c < u' ' || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            line += Ascii(escape);
        } else {
            line.push_back(c);
        }
    }
    return line;
}

std::u16string_view KindName(rtl::JsonKind kind) {
    switch (kind) {
        case rtl::JsonKind::Object:
            return u"an object";
        case rtl::JsonKind::Array:
            return u"an array";
        case rtl::JsonKind::String:
            return u"a string";
        case rtl::JsonKind::Number:
            return u"a number";
        case rtl::JsonKind::True:
            return u"true";
        case rtl::JsonKind::False:
            return u"false";
        case rtl::JsonKind::Null:
            return u"null";
    }
    return u"a value";
}

// errNum's text is zero when no digit before an exponent is other than 0.
bool IsNonzeroNumberText(std::u16string_view text) {
    // The scan stops at the first exponent sign or nonzero digit. "0.00" and "-0" count as zero,
    // while "0.5" and "1e0" do not. "0e7" counts as zero because the e comes before any nonzero
    // digit. A text without digits, such as "none", also counts as zero.
    for (const char16_t c : text) {
        if (c == u'e' || c == u'E') {
            return false;
        }
        if (c >= u'1' && c <= u'9') {
            return true;
        }
    }
    return false;
}

}  // namespace

ConversionFailure NotJsonFailure(std::u16string_view body, std::u16string_view text,
                                 const rtl::JsonParseError& error) {
    // text is a view into body, so the distance between their starts turns the parser's offset
    // into an offset within the whole body. With two leading blanks and a stop at offset 5 of
    // text, the reason says offset 7.
    const std::size_t offset = static_cast<std::size_t>(text.data() - body.data()) + error.offset;
    std::u16string detail = u"the reply is not JSON: ";
    if (text.empty()) {
        detail += body.empty() ? u"the body is empty" : u"the body is only blanks";
    } else if (error.tooDeep) {
        detail += u"at offset " + Number(offset) + u", containers nest deeper than " +
                  Number(rtl::kJsonMaxDepth);
    } else if (error.offset >= text.size()) {
        detail += u"it ends too early, at offset " + Number(offset);
    } else {
        const std::u16string_view found = text.substr(error.offset, kQuotedUnits);
        detail += u"at offset " + Number(offset) + u", found \"" + OneLine(found) + u"\"";
        // The three dots show that more text followed the 16 quoted units.
        if (error.offset + found.size() < text.size()) {
            detail += u"...";
        }
    }
    return ConversionFailure{FailureKind::NotJson, detail};
}

ConversionFailure NotAnObjectFailure(rtl::JsonKind root) {
    return ConversionFailure{
        FailureKind::NoRetData,
        u"the reply is " + std::u16string(KindName(root)) + u", not an object with retData"};
}

ConversionFailure NoRetDataFailure() {
    return ConversionFailure{FailureKind::NoRetData, u"the reply has no retData"};
}

ConversionFailure RetDataKindFailure(rtl::JsonKind retData) {
    return ConversionFailure{
        FailureKind::NoRetData,
        u"retData is " + std::u16string(KindName(retData)) + u", not an object or an array"};
}

ConversionFailure ShortRetDataFailure(std::size_t entries, std::size_t needed) {
    return ConversionFailure{FailureKind::ShortRetData,
                             u"retData has " + Number(entries) +
                                 (entries == 1 ? u" entry" : u" entries") + u", of the " +
                                 Number(needed) + u" read"};
}

std::optional<ConversionFailure> ServiceErrorIn(rtl::JsonValue root) {
    const auto errNum = root.Find(u"errNum");
    if (!errNum) {
        return std::nullopt;
    }
    // A string errNum is judged by its contents, so "0" and 0 both mean no error. errMsg is quoted
    // as its raw string, or as its JSON text for any other kind.
    const std::u16string_view number =
        errNum->Kind() == rtl::JsonKind::String ? errNum->String() : errNum->NumberText();
    if (!IsNonzeroNumberText(number)) {
        return std::nullopt;
    }
    std::u16string detail = u"the service reported error " + OneLine(number);
    if (const auto errMsg = root.Find(u"errMsg")) {
        detail += u": ";
        detail += OneLine(errMsg->Kind() == rtl::JsonKind::String ? std::u16string(errMsg->String())
                                                                  : rtl::JsonText(*errMsg));
    }
    return ConversionFailure{FailureKind::ServiceError, detail};
}

}  // namespace conversion
