#include "tools/start/health_probe.h"

#include <exception>
#include <string>

#include "platform/indy/id_http.h"

namespace start {

bool ServiceAnswersAt(std::u16string_view host, std::chrono::milliseconds timeout) {
    indy::TIdHTTP http;
    http.ReadTimeout = timeout;
    http.ReplyTimeout = timeout;
    try {
        const std::u16string body = http.Get(u"http://" + std::u16string(host) + u"/healthz");
        return body.starts_with(u"ok");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace start
