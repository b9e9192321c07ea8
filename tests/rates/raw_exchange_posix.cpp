#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/rates/raw_exchange.h"

namespace rates::testing_support {

namespace {

class Socket {
  public:
    Socket() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        if (fd_ < 0) {
            throw std::runtime_error("socket");
        }
    }
    ~Socket() { close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_;
};

void Connect(const Socket& socket, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("connect");
    }
}

void SendAll(const Socket& socket, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = send(socket.Fd(), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            // The server may refuse before the whole request is in; its reply still counts.
            return;
        }
        data.remove_prefix(static_cast<size_t>(sent));
    }
}

bool ReceiveMore(const Socket& socket, std::string& into) {
    pollfd poll_fd{socket.Fd(), POLLIN, 0};
    if (poll(&poll_fd, 1, 5000) <= 0) {
        throw std::runtime_error("no reply within 5 s");
    }
    char buffer[4096];
    const ssize_t got = recv(socket.Fd(), buffer, sizeof buffer, 0);
    if (got <= 0) {
        return false;
    }
    into.append(buffer, static_cast<size_t>(got));
    return true;
}

size_t ContentLength(std::string_view headers) {
    const std::string_view name = "\r\nContent-Length: ";
    const size_t at = headers.find(name);
    if (at == std::string_view::npos) {
        throw std::runtime_error("reply without Content-Length");
    }
    return std::stoul(std::string(headers.substr(at + name.size())));
}

}  // namespace

RawReply RawExchange(int port, std::string_view request) {
    const Socket socket;
    Connect(socket, port);
    SendAll(socket, request);
    std::string received;
    size_t headerEnd;
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        if (!ReceiveMore(socket, received)) {
            throw std::runtime_error("closed before the reply's headers");
        }
    }
    RawReply reply;
    reply.headers = received.substr(0, headerEnd + 2);
    const size_t length = ContentLength(reply.headers);
    reply.body = received.substr(headerEnd + 4);
    while (reply.body.size() < length) {
        if (!ReceiveMore(socket, reply.body)) {
            throw std::runtime_error("closed inside the reply's body");
        }
    }
    reply.body.resize(length);
    reply.status = std::stoi(reply.headers.substr(reply.headers.find(' ') + 1, 3));
    return reply;
}

}  // namespace rates::testing_support
