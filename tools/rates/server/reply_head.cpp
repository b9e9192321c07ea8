#include "tools/rates/server/reply_head.h"

namespace rates {

namespace {

void AppendNumber(std::string& out, std::size_t value) {
    char digits[20];
    char* start = digits + sizeof digits;
    do {
        *--start = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.append(start, digits + sizeof digits);
}

}  // namespace

std::string_view CacheControlOf(Freshness freshness, int status) {
    if (status != 200 && status != 304) {
        return kNoStore;
    }
    switch (freshness) {
        case Freshness::NoStore:
            return kNoStore;
        case Freshness::Current:
            return kCurrentCaching;
        case Freshness::Settled:
            return kSettledCaching;
        case Freshness::Page:
            return kPageCaching;
    }
    return kNoStore;
}

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        default:
            return "Unknown";
    }
}

void FormatReplyHead(const ReplyHead& head, std::string& out) {
    out.clear();
    out += "HTTP/1.1 ";
    AppendNumber(out, static_cast<std::size_t>(head.status));
    out += ' ';
    out += ReasonPhrase(head.status);
    out += "\r\n";
    if (!head.keepOpen) {
        out += "Connection: close\r\n";
    } else if (head.http10) {
        out += "Connection: keep-alive\r\n";
    }
    if (head.status != 304) {
        out += "Content-Length: ";
        AppendNumber(out, head.contentLength);
        out += "\r\nContent-Type: ";
        out += head.contentType;
        out += "\r\n";
    }
    if (head.keepOpen) {
        out += "Keep-Alive: timeout=";
        AppendNumber(out, static_cast<std::size_t>(head.idleTime.count()));
        out += ", max=";
        AppendNumber(out, head.requestsLeft + 1);
        out += "\r\n";
    }
    out += "Cache-Control: ";
    out += head.cacheControl;
    out += "\r\nDate: ";
    out += head.date;
    out += "\r\n";
    if (!head.etag.empty()) {
        out += "ETag: ";
        out += head.etag;
        out += "\r\n";
    }
    out += "\r\n";
}

}  // namespace rates
