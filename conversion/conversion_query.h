// The conversion query: from two currency entries and an amount text to the
// two texts the window shows, through one request to the conversion service.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion/conversion_failure.h"
#include "conversion/service_exchange.h"
#include "settings.h"

namespace conversion {

struct ConversionOutcome {
    // The amount line and the rate line, joined by CR LF.
    std::u16string ResultText;
    // The reference date with its caption.
    std::u16string DateText;
};

// The separator line the window adds after each result: 35 hyphen-minus.
inline constexpr std::u16string_view kResultSeparator = u"-----------------------------------";

// "http://HOST/microservice/currency?fromCurrency=FROM&toCurrency=TO&amount=AMOUNT",
// with the codes taken from the entries and the amount exactly as typed, and
// "&date=DATE" after it when a date is given (the window never gives one).
// Throws std::out_of_range when an entry has no code piece.
std::u16string ConversionAddress(std::u16string_view fromEntry, std::u16string_view toEntry,
                                 std::u16string_view amount, std::u16string_view host,
                                 std::u16string_view date = {});

// Reads a reply body into the outcome. A body that is not a JSON object with
// a `retData` of at least seven entries gives the reason instead: NotJson
// (with the offset where reading stopped and what stands there), NoRetData,
// ShortRetData (how many entries it has), or, when such a body carries a
// nonzero `errNum`, ServiceError with its `errMsg`. A usable retData is read
// whatever errNum says. Throws std::out_of_range when an entry has no name piece.
OrFailure<ConversionOutcome> ReadConversionResult(std::u16string_view body,
                                                  std::u16string_view fromEntry,
                                                  std::u16string_view toEntry);

// ReadConversionResult without the reason.
std::optional<ConversionOutcome> ReadConversionReply(std::u16string_view body,
                                                     std::u16string_view fromEntry,
                                                     std::u16string_view toEntry);

// The whole query: the address, one exchange, the reading of the reply; the
// outcome or the reason of the first step that failed. Only running out of
// memory throws.
OrFailure<ConversionOutcome> QueryConversionResult(std::u16string_view fromEntry,
                                                   std::u16string_view toEntry,
                                                   std::u16string_view amount,
                                                   std::u16string_view host = ConversionServiceHost,
                                                   const ExchangeLimits& limits = {},
                                                   std::u16string_view date = {});

// Both texts or nothing: every failure on the way ends the query silently,
// which is all the window needs.
std::optional<ConversionOutcome> QueryConversion(std::u16string_view fromEntry,
                                                 std::u16string_view toEntry,
                                                 std::u16string_view amount,
                                                 std::u16string_view host = ConversionServiceHost);

}  // namespace conversion
