#include "tools/rates/rates_server.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

#include "tools/rates/conversion_answer.h"
#include "tools/rates/listen_socket.h"
#include "tools/rates/query_string.h"
#include "tools/rates/update_page.h"

namespace rates {

namespace {

void Send(const HttpAnswer& answer, httplib::Response& response) {
    response.status = answer.status;
    response.set_content(answer.body, answer.contentType.c_str());
}

ServiceError ErrorForStatus(int status) {
    switch (status) {
        case 404:
            return {ServiceErrorKind::NotFound, {}, 404};
        case 413:
        case 414:
        case 431:
            return {ServiceErrorKind::RequestTooLarge, {}, status};
        case 400:
            return {ServiceErrorKind::MalformedRequest, {}, 400};
        default:
            return {ServiceErrorKind::InternalError, {}, status};
    }
}

// The tool sends the amount exactly as typed, so "amount=1 000" puts a raw
// space into the request line. The library then refuses the line, keeping its
// second field as the target and its third as the version. For the conversion
// path the space is put back, so that the request gets the same JSON error
// as any other bad parameter, never a success for what was cut off.
std::optional<HttpAnswer> AnswerSpacedConversion(const httplib::Request& request,
                                                 const RateBook& book) {
    const std::string_view target = request.target;
    if (request.method != "GET" || request.version.starts_with("HTTP/") ||
        target.substr(0, target.find('?')) != kConversionPath) {
        return std::nullopt;
    }
    const std::string query = std::string(QueryOf(target)) + " " + request.version;
    HttpAnswer answer = AnswerConversion(query, book);
    if (answer.body.starts_with(R"({"errNum":0,)")) {
        answer = AnswerError({ServiceErrorKind::MalformedRequest, {}});
    }
    return answer;
}

}  // namespace

struct RatesServer::Library {
    httplib::Server server;
    RateBook book;
    std::string latestVersion;
    AccessLog log;

    Library(RateBook book, std::string latestVersion, AccessLog log)
        : book(std::move(book)), latestVersion(std::move(latestVersion)), log(std::move(log)) {
        server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
        server.set_read_timeout(kReadTimeoutSeconds, 0);
        server.set_write_timeout(kWriteTimeoutSeconds, 0);
        server.set_keep_alive_timeout(kKeepAliveSeconds);
        server.set_keep_alive_max_count(kKeepAliveRequests);
        server.set_payload_max_length(kMaxPayloadBytes);
        server.set_socket_options(ConfigureListenSocket);
        // A reply leaves in more than one write; with Nagle's algorithm the
        // second waits for the peer's delayed ACK, some 40 ms per request.
        server.set_tcp_nodelay(true);

        server.Get(std::string(kConversionPath),
                   [this](const httplib::Request& request, httplib::Response& response) {
                       Send(AnswerConversion(QueryOf(request.target), this->book), response);
                   });
        server.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
            Send(AnswerUpdatePage(QueryOf(request.target), this->latestVersion), response);
        });
        server.set_error_handler(httplib::Server::HandlerWithResponse(
            [this](const httplib::Request& request, httplib::Response& response) {
                if (!response.body.empty()) {
                    return httplib::Server::HandlerResponse::Unhandled;
                }
                const int status = response.status;
                if (status == 400) {
                    if (std::optional<HttpAnswer> answer =
                            AnswerSpacedConversion(request, this->book)) {
                        Send(*answer, response);
                        return httplib::Server::HandlerResponse::Handled;
                    }
                }
                Send(AnswerError(ErrorForStatus(status)), response);
                return httplib::Server::HandlerResponse::Handled;
            }));
        server.set_exception_handler(
            [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
                Send(AnswerError({ServiceErrorKind::InternalError, {}, 500}), response);
            });
        server.set_logger(
            [this](const httplib::Request& request, const httplib::Response& response) {
                this->log(FormatAccessLine({request.remote_addr, request.method, request.target,
                                            request.version, response.status, response.body.size()},
                                           std::chrono::system_clock::now()));
            });
    }
};

RatesServer::RatesServer(RateBook book, std::string latestVersion, AccessLog log)
    : library_(
          std::make_unique<Library>(std::move(book), std::move(latestVersion), std::move(log))) {}

RatesServer::~RatesServer() {
    Stop();
}

int RatesServer::Bind(const ListenAddress& address) {
    httplib::Server& server = library_->server;
    const int port = address.port == 0
                         ? server.bind_to_any_port(address.host)
                         : (server.bind_to_port(address.host, address.port) ? address.port : -1);
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + FormatListenAddress(address));
    }
    return port;
}

void RatesServer::Run() {
    {
        const std::lock_guard lock(mutex_);
        if (stopRequested_) {
            return;
        }
        running_ = true;
    }
    library_->server.listen_after_bind();
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
    }
    ended_.notify_all();
}

void RatesServer::Stop() {
    std::unique_lock lock(mutex_);
    stopRequested_ = true;
    // Run may have begun without the library having started to listen yet;
    // the library takes a stop only once it listens, and only one.
    while (running_) {
        if (!stopSent_ && library_->server.is_running()) {
            library_->server.stop();
            stopSent_ = true;
        }
        ended_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

}  // namespace rates
