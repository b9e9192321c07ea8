#include "platform/indy/request_writer.h"

#include "platform/indy/wire_text.h"

namespace indy {

std::string ComposeRequest(const HttpAddress& address, std::u16string_view userAgent) {
    std::string request = "GET " + address.target + " HTTP/1.1\r\n";
    request += "Host: " + address.host;
    if (address.port != kDefaultHttpPort)
        request += ":" + std::to_string(address.port);
    request += "\r\n";
    request += "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n";
    request += "Accept-Encoding: identity\r\n";
    request += "User-Agent: " + WireBytes(userAgent) + "\r\n";
    request += "\r\n";
    return request;
}

}  // namespace indy
