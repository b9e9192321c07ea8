/*
 * Turns two catalogue entries and an amount into a service address, and a reply body into the two
 * display texts or a reason. QueryConversionResult runs ConversionAddress on the entries' code
 * pieces, then FetchServiceBody for the exchange, then ReadConversionResult. ReadConversionResult
 * parses the trimmed body and joins four retData entries, picked by position, with the entries'
 * name pieces. Entry pieces come from SplitToList, so a malformed entry shows up as
 * std::out_of_range, which QueryConversionResult turns into a Request failure.
 */
#include "conversion/conversion_query.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "conversion/currency_catalogue.h"
#include "conversion/reply_reasons.h"
#include "conversion/service_exchange.h"
#include "platform/rtl/json.h"
#include "platform/rtl/text.h"

namespace conversion {

namespace {

// With one space the name piece keeps that space: "人民币 CNY" gives "人民币 " and "CNY". That space
// then stands between the name and whatever follows it in the result text.
constexpr std::u16string_view kEntryDelimiter = u" ";
constexpr size_t kNamePiece = 0;
constexpr size_t kCodePiece = 1;
// Entries are read by position, never by name.
constexpr size_t kDateEntry = 0;
constexpr size_t kAmountEntry = 3;
constexpr size_t kRateEntry = 5;
constexpr size_t kConvertedEntry = 6;
constexpr size_t kEntriesNeeded = kConvertedEntry + 1;

// at() throws std::out_of_range when the entry has too few pieces: index 1 of an entry without a
// space, or any index of an empty entry.
std::u16string Piece(std::u16string_view entry, size_t index) {
    return SplitToList(entry, kEntryDelimiter).at(index);
}

// The entries of `retData`: the members of an object, as "name":value, or the
// elements of an array. Nothing for any other kind of value.
std::optional<std::vector<std::u16string>> EntryTexts(rtl::JsonValue retData) {
    std::vector<std::u16string> texts;
    switch (retData.Kind()) {
        case rtl::JsonKind::Object:
            // At most seven texts are made, so a size of seven means retData held at least seven
            // entries.
            for (size_t i = 0; i < retData.Count() && i < kEntriesNeeded; ++i) {
                texts.push_back(rtl::JsonMemberText(retData.MemberName(i), retData.MemberValue(i)));
            }
            return texts;
        case rtl::JsonKind::Array:
            for (size_t i = 0; i < retData.Count() && i < kEntriesNeeded; ++i) {
                texts.push_back(rtl::JsonText(retData.Element(i)));
            }
            return texts;
        case rtl::JsonKind::String:
        case rtl::JsonKind::Number:
        case rtl::JsonKind::True:
        case rtl::JsonKind::False:
        case rtl::JsonKind::Null:
            return std::nullopt;
    }
    return std::nullopt;
}

std::u16string WithoutQuotesAndColons(std::u16string_view text) {
    return rtl::ReplaceAll(rtl::ReplaceAll(text, u"\"", u""), u":", u"");
}

}  // namespace

std::u16string ConversionAddress(std::u16string_view fromEntry, std::u16string_view toEntry,
                                 std::u16string_view amount, std::u16string_view host,
                                 std::u16string_view date) {
    // Both codes are taken before anything is appended, so an entry without a code throws before
    // any address is built.
    const std::u16string fromCode = Piece(fromEntry, kCodePiece);
    const std::u16string toCode = Piece(toEntry, kCodePiece);
    std::u16string address = u"http://";
    address += host;
    address += u"/microservice/currency?fromCurrency=";
    address += fromCode;
    address += u"&toCurrency=";
    address += toCode;
    address += u"&amount=";
    address += amount;
    if (!date.empty()) {
        address += u"&date=";
        address += date;
    }
    return address;
}

OrFailure<ConversionOutcome> ReadConversionResult(std::u16string_view body,
                                                  std::u16string_view fromEntry,
                                                  std::u16string_view toEntry) {
    // text stays a view into body, which lets NotJsonFailure report offsets within the untrimmed
    // body.
    const std::u16string_view text = rtl::TrimControlAndSpace(body);
    rtl::JsonParseError error;
    // The document lives only while the body does: it reads the body where
    // it stands instead of copying it.
    const auto document = rtl::JsonDocument::ParseInText(text, error);
    if (!document) {
        return NotJsonFailure(body, text, error);
    }
    const rtl::JsonValue root = document->Root();
    if (root.Kind() != rtl::JsonKind::Object) {
        return NotAnObjectFailure(root.Kind());
    }
    const auto retData = root.Find(u"retData");
    const auto entries = retData ? EntryTexts(*retData) : std::nullopt;
    // A missing retData, a retData of the wrong kind and one with fewer than seven entries all
    // land here, and a nonzero errNum wins over each of them. Six entries with errNum 0 give
    // ShortRetData; six entries with errNum 5 give ServiceError.
    if (!entries || entries->size() < kEntriesNeeded) {
        if (auto serviceError = ServiceErrorIn(root)) {
            return std::move(*serviceError);
        }
        if (!retData) {
            return NoRetDataFailure();
        }
        if (!entries) {
            return RetDataKindFailure(retData->Kind());
        }
        return ShortRetDataFailure(entries->size(), kEntriesNeeded);
    }

    // Suppose the member texts are "amount":100, "convertedamount":14.1 and "currency":0.141, with
    // entries "人民币 CNY" and "美元 USD". Once quotes and colons are stripped, the result reads
    // "100人民币 可兑换14.1美元 ", then CR LF, then "汇率 0.141". The colon written after the rate caption
    // is already part of result when the stripping runs, so it goes too.
    const std::u16string amount = rtl::ReplaceAll((*entries)[kAmountEntry], u"amount", u"");
    const std::u16string converted =
        rtl::ReplaceAll((*entries)[kConvertedEntry], u"convertedamount", u"");
    const std::u16string rate = rtl::ReplaceAll((*entries)[kRateEntry], u"currency", u" ");
    const std::u16string fromName = Piece(fromEntry, kNamePiece);
    const std::u16string toName = Piece(toEntry, kNamePiece);

    std::u16string result =
        amount + fromName + u"可兑换" + converted + toName + u"\r\n汇率:" + rate;
    ConversionOutcome outcome;
    outcome.ResultText = WithoutQuotesAndColons(result);
    // The caption goes in after the colons are gone, so its own colon stays.
    outcome.DateText =
        rtl::ReplaceAll(WithoutQuotesAndColons((*entries)[kDateEntry]), u"date", u"数据参考时间:");
    return outcome;
}

std::optional<ConversionOutcome> ReadConversionReply(std::u16string_view body,
                                                     std::u16string_view fromEntry,
                                                     std::u16string_view toEntry) {
    OrFailure<ConversionOutcome> result = ReadConversionResult(body, fromEntry, toEntry);
    // Only the reason is dropped: std::out_of_range from an entry with no name piece still reaches
    // the caller.
    if (auto* outcome = std::get_if<ConversionOutcome>(&result)) {
        return std::move(*outcome);
    }
    return std::nullopt;
}

OrFailure<ConversionOutcome> QueryConversionResult(
    std::u16string_view fromEntry, std::u16string_view toEntry, std::u16string_view amount,
    std::u16string_view host, const ExchangeLimits& limits, std::u16string_view date) {
    std::u16string address;
    try {
        address = ConversionAddress(fromEntry, toEntry, amount, host, date);
    } catch (const std::out_of_range&) {
        return ConversionFailure{FailureKind::Request, u"a currency entry has no code"};
    }
    OrFailure<std::u16string> body = FetchServiceBody(address, limits);
    if (auto* failure = std::get_if<ConversionFailure>(&body)) {
        return std::move(*failure);
    }
    try {
        // This catch covers the name pieces, which are read only after a usable reply has arrived.
        return ReadConversionResult(std::get<std::u16string>(body), fromEntry, toEntry);
    } catch (const std::out_of_range&) {
        return ConversionFailure{FailureKind::Request, u"a currency entry has no name"};
    }
}

std::optional<ConversionOutcome> QueryConversion(std::u16string_view fromEntry,
                                                 std::u16string_view toEntry,
                                                 std::u16string_view amount,
                                                 std::u16string_view host) {
    try {
        OrFailure<ConversionOutcome> result =
            QueryConversionResult(fromEntry, toEntry, amount, host);
        if (auto* outcome = std::get_if<ConversionOutcome>(&result)) {
            return std::move(*outcome);
        }
    } catch (...) {
        // The window shows the same for every failure: nothing changes.
    }
    return std::nullopt;
}

}  // namespace conversion
