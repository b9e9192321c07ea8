// A loopback server for the exchange benchmarks: for every connection it
// reads the request head, sends the same reply bytes and closes, so that
// each client that talks to it does the same work on the wire.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/indy/socket.h"

namespace bench {

class CannedServer {
  public:
    explicit CannedServer(std::string reply);
    ~CannedServer();
    CannedServer(const CannedServer&) = delete;
    CannedServer& operator=(const CannedServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:PORT" and the path given.
    std::string Url(const std::string& path) const;

  private:
    void Run();
    void Serve(indy::TcpSocket& connection);

    indy::TcpSocket listener_;
    std::uint16_t port_;
    const std::string reply_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace bench
