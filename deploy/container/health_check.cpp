// The image's health check: a GET of /healthz from the service on this
// container's loopback, exiting with 0 when it answers 200 and with 1 on
// anything else (refused, silent for 3 s, another status). The build stage
// links it statically, so the image needs no shell and no HTTP client for it.
//
//   vantelle-health-check [PORT]        (the service's port, 8631 unless given)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int kDefaultPort = 8631;
constexpr int kTimeoutSeconds = 3;
// Enough for any status line; the rest of the reply is not read.
constexpr std::size_t kMaxStatusLine = 256;

std::optional<int> ParsePort(std::string_view text) {
    if (text.empty() || text.size() > 5) {
        return std::nullopt;
    }
    int port = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

class Socket {
  public:
    Socket() : descriptor_(::socket(AF_INET, SOCK_STREAM, 0)) {}
    ~Socket() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Descriptor() const { return descriptor_; }

  private:
    int descriptor_;
};

bool SendAll(int descriptor, std::string_view data) {
    while (!data.empty()) {
        const ssize_t sent = ::send(descriptor, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// The reply's first line, without its line end, or nothing when the reply
// ends or stalls before one.
std::optional<std::string> ReadStatusLine(int descriptor) {
    std::string received;
    char buffer[kMaxStatusLine];
    while (received.size() < kMaxStatusLine) {
        const ssize_t count = ::recv(descriptor, buffer, sizeof buffer, 0);
        if (count <= 0) {
            return std::nullopt;
        }
        received.append(buffer, static_cast<std::size_t>(count));
        const std::size_t end = received.find("\r\n");
        if (end != std::string::npos) {
            return received.substr(0, end);
        }
    }
    return std::nullopt;
}

bool IsOk(std::string_view statusLine) {
    return statusLine.starts_with("HTTP/1.1 200 ") || statusLine.starts_with("HTTP/1.0 200 ") ||
           statusLine == "HTTP/1.1 200" || statusLine == "HTTP/1.0 200";
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<int> port = kDefaultPort;
    if (argc == 2) {
        port = ParsePort(argv[1]);
    }
    if (argc > 2 || !port) {
        std::fputs("usage: vantelle-health-check [PORT]\n", stderr);
        return 2;
    }
    const Socket connection;
    if (connection.Descriptor() < 0) {
        std::perror("vantelle-health-check: socket");
        return 1;
    }
    // Also bounds the connect: Linux takes the send time-out for it.
    const timeval timeout{kTimeoutSeconds, 0};
    ::setsockopt(connection.Descriptor(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(connection.Descriptor(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(*port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(connection.Descriptor(), reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) != 0) {
        std::fprintf(stderr, "vantelle-health-check: cannot connect to 127.0.0.1:%d\n", *port);
        return 1;
    }
    const std::string request =
        "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(*port) +
        "\r\nConnection: close\r\n\r\n";
    if (!SendAll(connection.Descriptor(), request)) {
        std::fputs("vantelle-health-check: the request could not be sent\n", stderr);
        return 1;
    }
    const std::optional<std::string> statusLine = ReadStatusLine(connection.Descriptor());
    if (!statusLine) {
        std::fputs("vantelle-health-check: no status line came\n", stderr);
        return 1;
    }
    if (!IsOk(*statusLine)) {
        std::fprintf(stderr, "vantelle-health-check: %s\n", statusLine->c_str());
        return 1;
    }
    return 0;
}
