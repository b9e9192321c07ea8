// The socket shim: IPv4 TCP over POSIX sockets or Winsock, one owner per
// socket. Every wait is bounded by the caller's time limit; failures are
// EIdException.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace indy {

class TcpSocket {
  public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    bool IsOpen() const;
    void Close();
    // Closes with a reset (RST) instead of an orderly end.
    void Abort();

    // True when bytes, the end of the stream or a failure can be read
    // without waiting, at once or within `wait`.
    bool WaitReadable(std::chrono::milliseconds wait) const;
    // Up to `capacity` bytes; 0 when the peer has ended the stream.
    // EIdException when nothing came within `silence`, or on failure.
    std::size_t Receive(char* buffer, std::size_t capacity, std::chrono::milliseconds silence);
    // Sends what the peer takes within `wait`; returns how many bytes, 0 when
    // it took none in time.
    std::size_t SendSome(std::string_view bytes, std::chrono::milliseconds wait);
    // All of `bytes`; EIdException when the peer takes nothing for `silence`.
    void SendAll(std::string_view bytes, std::chrono::milliseconds silence);

    // For a listening socket: the next connection, or a closed socket when
    // none came within `wait`.
    TcpSocket Accept(std::chrono::milliseconds wait);
    std::uint16_t LocalPort() const;

  private:
    friend TcpSocket ConnectTcp4(std::string_view host, std::uint16_t port);
    friend TcpSocket ListenOnLoopback();
    using Handle = std::uintptr_t;
    static constexpr Handle kNoHandle = ~Handle{0};
    explicit TcpSocket(Handle handle) : handle_(handle) {}
    Handle handle_ = kNoHandle;
};

// One connection attempt to `port` of `host`: a dotted IPv4 address is used
// as it stands, a name is resolved to its first IPv4 address. No proxy, no
// retry; the attempt lasts as long as the system lets it.
TcpSocket ConnectTcp4(std::string_view host, std::uint16_t port);

// A socket listening on 127.0.0.1, on a port the system chooses.
TcpSocket ListenOnLoopback();

}  // namespace indy
