// The reply's bytes as they arrive on the client's connection.
#pragma once

#include <chrono>

#include "platform/indy/byte_source.h"
#include "platform/indy/socket.h"

namespace indy {

class SocketByteSource : public ByteSource {
  public:
    SocketByteSource(TcpSocket& socket, std::chrono::milliseconds silence)
        : socket_(socket), silence_(silence) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        return socket_.Receive(buffer, capacity, silence_);
    }

  private:
    TcpSocket& socket_;
    std::chrono::milliseconds silence_;
};

}  // namespace indy
