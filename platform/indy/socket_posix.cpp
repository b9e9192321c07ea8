/*
 * Implements TcpSocket on POSIX sockets. Connecting and listening use blocking sockets, which are
 * made non-blocking once set up. After that, Receive, SendSome and Accept try the call and,
 * through WaitFor, use poll to wait out EAGAIN within a WaitDeadline. A system failure becomes an
 * EIdException carrying the system's message and code. A failed lookup or connect becomes an
 * EIdConnectError, and a receive wait that runs out becomes an EIdReadTimeout.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <system_error>

#include "platform/indy/id_http.h"
#include "platform/indy/socket.h"
#include "platform/indy/socket_wait.h"

namespace indy {

namespace {

int Fd(std::uintptr_t handle) {
    // The handle holds the file descriptor widened to uintptr_t, and this narrows it back.
    return static_cast<int>(handle);
}

// The system's own words for an error code, and the code.
std::string SystemMessage(int code) {
    return std::system_category().message(code) + " (error " + std::to_string(code) + ")";
}

[[noreturn]] void ThrowSystemError(const std::string& what, int code) {
    throw EIdException(what + ": " + SystemMessage(code));
}

bool IsRetryable(int code) {
    // EAGAIN and EWOULDBLOCK may or may not be the same value, so both are tested.
    return code == EINTR || code == EAGAIN || code == EWOULDBLOCK;
}

// Waits for `events` within `wait`, resuming after signals with what is left.
// A negative `wait` waits without end.
bool WaitFor(int fd, short events, std::chrono::milliseconds wait) {
    const WaitDeadline deadline(wait);
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready =
            poll(&entry, 1, wait.count() < 0 ? -1 : static_cast<int>(deadline.Left().count()));
        if (ready > 0) {
            return true;
        }
        if (ready == 0) {
            return false;
        }
        // Only EINTR loops back; any other poll failure throws.
        if (errno != EINTR) {
            ThrowSystemError("waiting on the socket failed", errno);
        }
    }
}

void MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ThrowSystemError("socket set-up failed", errno);
    }
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// `peer` is HOST:PORT, as the messages name it.
in_addr ResolveIpv4(const std::string& host, const std::string& peer) {
    in_addr address{};
    // A dotted address skips name lookup entirely.
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int failure = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (failure != 0 || found == nullptr) {
        const std::string reason =
            failure == EAI_SYSTEM ? SystemMessage(errno) : std::string(gai_strerror(failure));
        throw EIdConnectError(
            "cannot connect to " + peer + ": its name does not resolve (" + reason + ")", failure);
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    // Only the first IPv4 result is used. The address is copied out before the unique_ptr frees
    // the list.
    return reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
}

}  // namespace

void TcpSocket::Close() {
    if (handle_ == kNoHandle) {
        return;
    }
    ::close(Fd(handle_));
    handle_ = kNoHandle;
}

void TcpSocket::Abort() {
    if (handle_ == kNoHandle) {
        return;
    }
    const linger immediate{1, 0};
    // SO_LINGER on with a zero time makes close reset the connection instead of ending it in
    // order.
    setsockopt(Fd(handle_), SOL_SOCKET, SO_LINGER, &immediate, sizeof immediate);
    Close();
}

bool TcpSocket::WaitReadable(std::chrono::milliseconds wait) const {
    return WaitFor(Fd(handle_), POLLIN, BoundedWait(wait));
}

std::size_t TcpSocket::Receive(char* buffer, std::size_t capacity,
                               std::chrono::milliseconds silence) {
    const WaitDeadline deadline(silence);
    // What has arrived is taken at once; the wait comes only when nothing has.
    for (;;) {
        // The socket is non-blocking, so recv returns at once with data, with 0 at the peer's end,
        // or with -1 and EAGAIN when nothing has come yet.
        const ssize_t got = recv(Fd(handle_), buffer, capacity, 0);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (!IsRetryable(errno)) {
            ThrowSystemError("receiving the reply failed", errno);
        }
        // On EINTR, recv is tried again at once. On EAGAIN, the loop waits for input within what
        // remains of silence, so one call never waits longer than silence in total.
        if (errno != EINTR && !WaitFor(Fd(handle_), POLLIN, deadline.Left())) {
            throw EIdReadTimeout("nothing received within " + std::to_string(silence.count()) +
                                 " ms");
        }
    }
}

std::size_t TcpSocket::SendSome(std::string_view bytes, std::chrono::milliseconds wait) {
    const WaitDeadline deadline(wait);
    for (;;) {
        // Waiting before send means a full send buffer returns 0 rather than looping; a partial
        // send returns its count to the caller.
        if (!WaitFor(Fd(handle_), POLLOUT, deadline.Left())) {
            return 0;
        }
        // MSG_NOSIGNAL: a peer that has gone away is an error here, not a SIGPIPE.
        const ssize_t sent = send(Fd(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<std::size_t>(sent);
        }
        if (!IsRetryable(errno)) {
            ThrowSystemError("sending failed", errno);
        }
    }
}

TcpSocket TcpSocket::Accept(std::chrono::milliseconds wait) {
    if (!WaitFor(Fd(handle_), POLLIN, BoundedWait(wait))) {
        return TcpSocket{};
    }
    const int fd = accept(Fd(handle_), nullptr, nullptr);
    if (fd < 0) {
        // A connection can vanish between poll and accept; that is treated as no connection
        // arriving.
        if (IsRetryable(errno) || errno == ECONNABORTED) {
            return TcpSocket{};
        }
        ThrowSystemError("accepting a connection failed", errno);
    }
    TcpSocket accepted(static_cast<Handle>(fd));
    // accepted owns the descriptor before MakeNonBlocking can throw, so a failure closes it.
    MakeNonBlocking(fd);
    return accepted;
}

std::uint16_t TcpSocket::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(Fd(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ThrowSystemError("reading the local port failed", errno);
    }
    return ntohs(address.sin_port);
}

TcpSocket ConnectTcp4(std::string_view host, std::uint16_t port) {
    const std::string name(host);
    const std::string peer = name + ":" + std::to_string(port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = ResolveIpv4(name, peer);
    const int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) {
        ThrowSystemError("socket creation failed", errno);
    }
    // connection owns the descriptor first, so any throw below closes it.
    TcpSocket connection(static_cast<TcpSocket::Handle>(fd));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        int code = errno;
        // Interrupted, the one attempt goes on; its outcome arrives when the
        // socket becomes writable.
        if (code == EINTR) {
            // This wait has no end, in line with the attempt lasting as long as the system lets
            // it. SO_ERROR then holds the attempt's outcome, 0 on success.
            WaitFor(fd, POLLOUT, std::chrono::milliseconds{-1});
            socklen_t length = sizeof code;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length) != 0) {
                code = errno;
            }
        }
        if (code != 0) {
            throw EIdConnectError("cannot connect to " + peer + ": " + SystemMessage(code), code);
        }
    }
    // The connect above ran blocking; only the connected socket turns non-blocking, for the timed
    // reads and writes.
    MakeNonBlocking(fd);
    return connection;
}

TcpSocket ListenOnLoopback() {
    const int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) {
        ThrowSystemError("socket creation failed", errno);
    }
    TcpSocket listener(static_cast<TcpSocket::Handle>(fd));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which LocalPort reads back.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, SOMAXCONN) != 0) {
        ThrowSystemError("listening on loopback failed", errno);
    }
    MakeNonBlocking(fd);
    return listener;
}

}  // namespace indy
