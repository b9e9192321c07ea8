#include "tools/rates/server/reply_head.h"

namespace rates {

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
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
    out += std::to_string(head.status);
    out += ' ';
    out += ReasonPhrase(head.status);
    out += "\r\n";
    if (!head.keepOpen) {
        out += "Connection: close\r\n";
    } else if (head.http10) {
        out += "Connection: keep-alive\r\n";
    }
    out += "Content-Length: ";
    out += std::to_string(head.contentLength);
    out += "\r\nContent-Type: ";
    out += head.contentType;
    out += "\r\n";
    if (head.keepOpen) {
        out += "Keep-Alive: timeout=";
        out += std::to_string(head.idleTime.count());
        out += ", max=";
        out += std::to_string(head.requestsLeft + 1);
        out += "\r\n";
    }
    out += "\r\n";
}

}  // namespace rates
