#include "benchmarks/canned_server.h"

#include <chrono>
#include <exception>

namespace bench {

namespace {

constexpr std::chrono::milliseconds kSlice{50};
constexpr std::chrono::milliseconds kPatience{5000};

}  // namespace

CannedServer::CannedServer(std::string reply)
    : listener_(indy::ListenOnLoopback()),
      port_(listener_.LocalPort()),
      reply_(std::move(reply)),
      thread_([this] { Run(); }) {}

CannedServer::~CannedServer() {
    stopping_ = true;
    thread_.join();
}

std::string CannedServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void CannedServer::Run() {
    while (!stopping_) {
        try {
            indy::TcpSocket connection = listener_.Accept(kSlice);
            if (connection.IsOpen()) {
                Serve(connection);
            }
        } catch (const std::exception&) {
            // A client that went away early ends its connection only.
        }
    }
}

void CannedServer::Serve(indy::TcpSocket& connection) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const std::size_t got = connection.Receive(buffer, sizeof buffer, kPatience);
        if (got == 0) {
            return;
        }
        request.append(buffer, got);
    }
    connection.SendAll(reply_, kPatience);
    // The server ends every connection, as a close-delimited body needs.
    connection.Close();
}

}  // namespace bench
