/*
 * Builds the bytes of the GET request in one string, one header line at a time, each ending in CR
 * LF.
 */
#include "platform/indy/request_writer.h"

#include "platform/indy/wire_text.h"

namespace indy {

std::string ComposeRequest(const HttpAddress& address, std::u16string_view userAgent) {
    std::string request;
    request.append("GET ").append(address.target).append(" HTTP/1.1\r\n");
    request.append("Host: ").append(address.host);
    // The port appears in Host only when it differs from kDefaultHttpPort.
    if (address.port != kDefaultHttpPort) {
        request.append(":").append(std::to_string(address.port));
    }
    request.append("\r\n");
    request.append("Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n");
    request.append("Accept-Encoding: identity\r\n");
    // WireBytes turns the UTF-16 user agent into the bytes sent.
    request.append("User-Agent: ").append(WireBytes(userAgent)).append("\r\n");
    request.append("\r\n");
    return request;
}

}  // namespace indy
