/*
 * Implements TcpSocket on Winsock in the same shape as the POSIX side. Connect and listen run
 * blocking, then the sockets become non-blocking, and Receive, SendSome and Accept wait with
 * select within a WaitDeadline. Winsock is started once per process, by a function-local static,
 * before the first socket is made, and is cleaned up at exit. Error codes come from
 * WSAGetLastError and are turned into UTF-8 text through FormatMessageW.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <memory>
#include <string>
#include <string_view>

#include "platform/indy/id_http.h"
#include "platform/indy/socket.h"
#include "platform/indy/socket_wait.h"
#include "platform/rtl/text.h"

namespace indy {

namespace {

// Winsock is started once, on first use, and cleaned up at exit.
class WinsockSession {
  public:
    WinsockSession() {
        WSADATA data{};
        // Requests Winsock 2.2. A failure is recorded, not thrown, so that EnsureWinsock can
        // report it on every call.
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession() {
        // Cleanup is paired only with a start that succeeded.
        if (started_) {
            WSACleanup();
        }
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool Started() const { return started_; }

  private:
    bool started_ = false;
};

void EnsureWinsock() {
    // The static is built once, safely across threads, on the first call. A start that failed is
    // not tried again.
    static const WinsockSession session;
    if (!session.Started()) {
        throw EIdException("Winsock could not be started");
    }
}

SOCKET Sock(std::uintptr_t handle) {
    // SOCKET is a pointer-sized unsigned integer, so it fits the handle unchanged.
    return static_cast<SOCKET>(handle);
}

struct LocalMemoryDeleter {
    void operator()(wchar_t* text) const { LocalFree(text); }
};

// The system's own words for an error code (Winsock's among them), and the code.
std::string SystemMessage(int code) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address
    // through the buffer argument, hence the cast of &text. owned frees it with LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalMemoryDeleter> owned(text);
    std::u16string words;
    // A length of zero means no text was found, and then only the number is returned.
    if (length > 0 && text != nullptr) {
        words.assign(reinterpret_cast<const char16_t*>(text), length);
    }
    // The system's messages end in a full stop and a line end; the message
    // that quotes one goes on after it.
    while (!words.empty() && (words.back() == u'\r' || words.back() == u'\n' ||
                              words.back() == u' ' || words.back() == u'.')) {
        words.pop_back();
    }
    const std::string number = "(error " + std::to_string(code) + ")";
    // Example: code 5 with the text "T." and a line end gives "T (error 5)".
    return words.empty() ? number : rtl::Utf16ToUtf8(words) + " " + number;
}

[[noreturn]] void ThrowSystemError(const std::string& what, int code) {
    throw EIdException(what + ": " + SystemMessage(code));
}

bool IsRetryable(int code) {
    // WSAEWOULDBLOCK is Winsock's "nothing yet": no data to read, or no room to write.
    return code == WSAEWOULDBLOCK || code == WSAEINTR;
}

enum class Readiness { Read, Write };

// A negative `wait` waits without end.
bool WaitFor(SOCKET socket, Readiness readiness, std::chrono::milliseconds wait) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    // A failed connection or a reset shows as an exception on the socket.
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    // Example: a wait of 2500 ms becomes 2 seconds and 500000 microseconds.
    const auto bounded = BoundedWait(wait);
    timeval limit{static_cast<long>(bounded.count() / 1000),
                  static_cast<long>((bounded.count() % 1000) * 1000)};
    // Winsock ignores the first argument. The set goes in the read or the write slot as asked. A
    // negative wait passes no time limit, because the test uses wait, not the clamped value.
    // select is called once, with no loop for interruptions.
    const int ready = select(0, readiness == Readiness::Read ? &set : nullptr,
                             readiness == Readiness::Write ? &set : nullptr, &failed,
                             wait.count() < 0 ? nullptr : &limit);
    if (ready == SOCKET_ERROR) {
        ThrowSystemError("waiting on the socket failed", WSAGetLastError());
    }
    // A socket listed in the failure set also counts as ready, so a failed connection wakes the
    // waiter and the next call on the socket meets the error.
    return ready > 0;
}

void MakeNonBlocking(SOCKET socket) {
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        ThrowSystemError("socket set-up failed", WSAGetLastError());
    }
}

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// `peer` is HOST:PORT, as the messages name it.
in_addr ResolveIpv4(const std::string& host, const std::string& peer) {
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) {
        return address;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int failure = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (failure != 0 || found == nullptr) {
        // Lookup failures report WSAGetLastError's code; a call that succeeded but found nothing
        // counts as host not found.
        const int code = failure != 0 ? WSAGetLastError() : WSAHOST_NOT_FOUND;
        throw EIdConnectError("cannot connect to " + peer + ": its name does not resolve (" +
                                  SystemMessage(code) + ")",
                              code);
    }
    const std::unique_ptr<addrinfo, AddressListDeleter> list(found);
    return reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
}

int ChunkLength(std::size_t size) {
    // send and recv take an int length, so a larger buffer is handled in pieces of at most INT_MAX
    // bytes, and the callers pass back the partial count.
    return static_cast<int>(size < INT_MAX ? size : INT_MAX);
}

}  // namespace

void TcpSocket::Close() {
    if (handle_ == kNoHandle) {
        return;
    }
    closesocket(Sock(handle_));
    handle_ = kNoHandle;
}

void TcpSocket::Abort() {
    if (handle_ == kNoHandle) {
        return;
    }
    linger immediate{};
    immediate.l_onoff = 1;
    immediate.l_linger = 0;
    // A linger time of zero makes closesocket reset the connection instead of ending it in order.
    setsockopt(Sock(handle_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&immediate),
               sizeof immediate);
    Close();
}

bool TcpSocket::WaitReadable(std::chrono::milliseconds wait) const {
    return WaitFor(Sock(handle_), Readiness::Read, BoundedWait(wait));
}

std::size_t TcpSocket::Receive(char* buffer, std::size_t capacity,
                               std::chrono::milliseconds silence) {
    const WaitDeadline deadline(silence);
    // What has arrived is taken at once; the wait comes only when nothing has.
    for (;;) {
        // The socket is non-blocking, so recv returns at once: data, 0 at the peer's end, or
        // SOCKET_ERROR when nothing has come yet.
        const int got = recv(Sock(handle_), buffer, ChunkLength(capacity), 0);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        const int code = WSAGetLastError();
        if (!IsRetryable(code)) {
            ThrowSystemError("receiving the reply failed", code);
        }
        // WSAEINTR retries at once. WSAEWOULDBLOCK waits for input within what remains of silence,
        // so one call never waits longer than silence in total.
        if (code != WSAEINTR && !WaitFor(Sock(handle_), Readiness::Read, deadline.Left())) {
            throw EIdReadTimeout("nothing received within " + std::to_string(silence.count()) +
                                 " ms");
        }
    }
}

std::size_t TcpSocket::SendSome(std::string_view bytes, std::chrono::milliseconds wait) {
    const WaitDeadline deadline(wait);
    for (;;) {
        if (!WaitFor(Sock(handle_), Readiness::Write, deadline.Left())) {
            return 0;
        }
        // Winsock raises no SIGPIPE, so no flag is needed where the POSIX side passes
        // MSG_NOSIGNAL.
        const int sent = send(Sock(handle_), bytes.data(), ChunkLength(bytes.size()), 0);
        if (sent >= 0) {
            return static_cast<std::size_t>(sent);
        }
        const int code = WSAGetLastError();
        if (!IsRetryable(code)) {
            ThrowSystemError("sending failed", code);
        }
    }
}

TcpSocket TcpSocket::Accept(std::chrono::milliseconds wait) {
    if (!WaitFor(Sock(handle_), Readiness::Read, BoundedWait(wait))) {
        return TcpSocket{};
    }
    const SOCKET socket = accept(Sock(handle_), nullptr, nullptr);
    if (socket == INVALID_SOCKET) {
        const int code = WSAGetLastError();
        // A connection reset before it was accepted is treated as no connection arriving.
        if (IsRetryable(code) || code == WSAECONNRESET) {
            return TcpSocket{};
        }
        ThrowSystemError("accepting a connection failed", code);
    }
    TcpSocket accepted(static_cast<Handle>(socket));
    // accepted owns the socket before MakeNonBlocking can throw, so a failure closes it.
    MakeNonBlocking(socket);
    return accepted;
}

std::uint16_t TcpSocket::LocalPort() const {
    sockaddr_in address{};
    int length = sizeof address;
    if (getsockname(Sock(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ThrowSystemError("reading the local port failed", WSAGetLastError());
    }
    return ntohs(address.sin_port);
}

TcpSocket ConnectTcp4(std::string_view host, std::uint16_t port) {
    // Each function that creates a socket starts Winsock first.
    EnsureWinsock();
    const std::string name(host);
    const std::string peer = name + ":" + std::to_string(port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr = ResolveIpv4(name, peer);
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        ThrowSystemError("socket creation failed", WSAGetLastError());
    }
    TcpSocket connection(static_cast<TcpSocket::Handle>(socket));
    // connect runs blocking here, and every failure throws with its Winsock code.
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int code = WSAGetLastError();
        throw EIdConnectError("cannot connect to " + peer + ": " + SystemMessage(code), code);
    }
    MakeNonBlocking(socket);
    return connection;
}

TcpSocket ListenOnLoopback() {
    EnsureWinsock();
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) {
        ThrowSystemError("socket creation failed", WSAGetLastError());
    }
    TcpSocket listener(static_cast<TcpSocket::Handle>(socket));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which LocalPort reads back.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket, SOMAXCONN) != 0) {
        ThrowSystemError("listening on loopback failed", WSAGetLastError());
    }
    MakeNonBlocking(socket);
    return listener;
}

}  // namespace indy
