// The exchange with the conversion service: the client every command makes,
// and the hidden probe request.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "conversion/conversion_failure.h"
#include "platform/indy/limits.h"
#include "settings.h"

namespace conversion {

// The only setting the commands give their HTTP client.
inline constexpr std::u16string_view kServiceUserAgent =
    u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; WOW64; Trident/4.0)";

// The client's time limits; the commands keep the component's defaults.
struct ExchangeLimits {
    std::chrono::milliseconds readTimeout = indy::kDefaultReadTimeout;
    std::chrono::milliseconds replyTimeout = indy::kDefaultReplyTimeout;
};

// One GET of `address` by a client of its own with the service's User-Agent:
// the body of an accepted reply, or why there is none (Unreachable, TimedOut,
// Status or Exchange).
OrFailure<std::u16string> FetchServiceBody(std::u16string_view address,
                                           const ExchangeLimits& limits = {});

struct LocalDateTime {
    int year, month, day, hour, minute, second;
};

LocalDateTime CurrentLocalDateTime();

// "yyyymmddhhnnss": fourteen digits, zero-padded, milliseconds cut off.
std::u16string FormatProbeTimestamp(const LocalDateTime& when);

// "http://HOST/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=2&t=STAMP".
std::u16string ProbeAddress(std::u16string_view host, const LocalDateTime& when);

// Sends the fixed, timestamped probe request and drops the reply and every
// failure of the exchange. Only a failure while the client is being made,
// which only exhausted resources can cause, reaches the caller.
void SendProbeRequest(std::u16string_view host = ConversionServiceHost);

}  // namespace conversion
