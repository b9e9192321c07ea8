// A scripted HTTP server on loopback for tests: it accepts connections one
// after another, reads each request head, records it, then plays that
// connection's script. Every wait is short and checks for the peer's end, so
// that a client that misbehaves never hangs a test.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/indy/socket.h"

namespace testing_support {

struct PeerStep {
    enum class Kind {
        Send,              // the bytes
        Repeat,            // the bytes, `times` times over (until the client goes)
        Pause,             // nothing for `duration`
        Close,             // an orderly end of the connection
        Reset,             // an abortive end (RST)
        Hang,              // keep the connection open and silent until the peer ends
        AwaitClientClose,  // wait at most `duration` for the client to close
    };
    Kind kind = Kind::Send;
    std::string bytes;
    std::uint64_t times = 0;
    std::chrono::milliseconds duration{0};
};

using PeerScript = std::vector<PeerStep>;

PeerStep Send(std::string bytes);
PeerStep Repeat(std::string bytes, std::uint64_t times);
PeerStep Pause(std::chrono::milliseconds duration);
PeerStep Close();
PeerStep Reset();
PeerStep Hang();
PeerStep AwaitClientClose(std::chrono::milliseconds duration);

class LoopbackPeer {
  public:
    // One script per expected connection, in the order they come. A script
    // that ends without Close, Reset or Hang closes its connection in order.
    // Connections beyond the scripts are recorded and closed at once.
    explicit LoopbackPeer(std::vector<PeerScript> connections);
    // One connection: the reply, then the end of the connection.
    explicit LoopbackPeer(std::string reply);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "127.0.0.1:PORT"
    std::u16string Host() const;

    // The bytes received on each connection before its script began. Waits
    // until every script has finished or hangs, for at most a few seconds.
    std::vector<std::string> Requests();
    // Per connection: did the client close it during AwaitClientClose?
    std::vector<bool> ClientClosed();
    std::size_t ConnectionCount() const;

  private:
    struct Record {
        std::string request;
        bool clientClosed = false;
        bool settled = false;  // its script has finished or hangs
    };

    void Run();
    void Serve(indy::TcpSocket& connection, std::size_t index);
    // False when the connection has ended, by the script or by the client.
    bool Play(indy::TcpSocket& connection, const PeerStep& step, std::size_t index);
    std::string ReadRequestHead(indy::TcpSocket& connection);
    bool SendBytes(indy::TcpSocket& connection, std::string_view bytes);
    void Wait(std::chrono::milliseconds duration);
    bool WaitForClientClose(indy::TcpSocket& connection, std::chrono::milliseconds duration);
    void MarkSettled(std::size_t index);
    void WaitUntilSettled();

    indy::TcpSocket listener_;
    std::uint16_t port_ = 0;
    const std::vector<PeerScript> scripts_;
    mutable std::mutex mutex_;
    std::condition_variable settledChanged_;
    std::vector<Record> records_;
    std::size_t settled_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace testing_support
