/*
 * Handles the HTTP side of the service. FetchServiceBody makes one GET with the service user agent
 * and the given time-outs, and sorts Indy exceptions into failure kinds. The probe builds a fixed
 * CNY-to-USD address stamped with the local time, sends it and ignores the outcome.
 */
#include "conversion/service_exchange.h"

#include "platform/indy/id_http.h"
#include "platform/rtl/text.h"

namespace conversion {

namespace {

ConversionFailure Failure(FailureKind kind, const std::exception& cause) {
    return ConversionFailure{kind, rtl::Utf8ToUtf16(cause.what())};
}

void AppendDigits(std::u16string& out, int value, int width) {
    // Pads with zeros to width, filling from the right: 7 in width 2 gives "07", and 12345 in
    // width 4 keeps only "2345". Zero or a negative value leaves all zeros.
    std::u16string digits(static_cast<size_t>(width), u'0');
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) {
        digits[static_cast<size_t>(i)] = static_cast<char16_t>(u'0' + value % 10);
    }
    out += digits;
}

}  // namespace

OrFailure<std::u16string> FetchServiceBody(std::u16string_view address,
                                           const ExchangeLimits& limits) {
    indy::TIdHTTP http;
    http.Request.UserAgent = kServiceUserAgent;
    http.ReadTimeout = limits.readTimeout;
    http.ReplyTimeout = limits.replyTimeout;
    try {
        return http.Get(address);
    } catch (const indy::EIdHTTPProtocolException& refused) {
        return ConversionFailure{FailureKind::Status, u"the service answered " + refused.Message};
    } catch (const indy::EIdConnectError& failure) {
        return Failure(FailureKind::Unreachable, failure);
    } catch (const indy::EIdReadTimeout& failure) {
        return Failure(FailureKind::TimedOut, failure);
    } catch (const indy::EIdException& failure) {
        return Failure(FailureKind::Exchange, failure);
    }
}

std::u16string FormatProbeTimestamp(const LocalDateTime& when) {
    std::u16string stamp;
    // The stamp is fourteen digits, from year to second, with no separators.
    AppendDigits(stamp, when.year, 4);
    AppendDigits(stamp, when.month, 2);
    AppendDigits(stamp, when.day, 2);
    AppendDigits(stamp, when.hour, 2);
    AppendDigits(stamp, when.minute, 2);
    AppendDigits(stamp, when.second, 2);
    return stamp;
}

std::u16string ProbeAddress(std::u16string_view host, const LocalDateTime& when) {
    std::u16string address = u"http://";
    address += host;
    address += u"/microservice/currency?fromCurrency=CNY&toCurrency=USD&amount=2&t=";
    address += FormatProbeTimestamp(when);
    return address;
}

void SendProbeRequest(std::u16string_view host) {
    indy::TIdHTTP http;
    // Unlike in FetchServiceBody, no time-outs are set here, so the client's own defaults apply.
    http.Request.UserAgent = kServiceUserAgent;
    try {
        http.Get(ProbeAddress(host, CurrentLocalDateTime()));
    } catch (...) {
        // The probe's reply and its failures are of no interest to anyone.
    }
}

}  // namespace conversion
