/*
 * Measures the floor for reading a reply: it connects to the loopback port, sends the request
 * once, and calls recv into the caller's buffer until the server closes, growing the buffer only
 * when it is full. Descriptor closes the socket on every return and on every throw.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "benchmarks/plain_receive.h"

namespace bench {

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::size_t ReceiveAll(std::uint16_t port, std::string_view request, std::vector<char>& buffer) {
    const Descriptor socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (socket.Get() < 0) {
        throw std::runtime_error("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("connect");
    }
    // MSG_NOSIGNAL turns a peer that has closed into an error return instead of SIGPIPE; a partial
    // send throws rather than sending the rest.
    if (send(socket.Get(), request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        throw std::runtime_error("send");
    }
    std::size_t total = 0;
    for (;;) {
        // Grows only when full and keeps the bytes already read: from empty, the size goes from 0
        // to 65,536, then to 196,608.
        if (total == buffer.size()) {
            buffer.resize(buffer.size() * 2 + 65536);
        }
        const ssize_t got = recv(socket.Get(), buffer.data() + total, buffer.size() - total, 0);
        if (got < 0) {
            throw std::runtime_error("recv");
        }
        if (got == 0) {
            return total;
        }
        total += static_cast<std::size_t>(got);
    }
}

}  // namespace bench
