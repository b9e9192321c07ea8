// The reply's bytes as they arrive on the client's connection: each read
// within the silence allowed, all of them within the time the reply has.
#pragma once

#include <algorithm>
#include <chrono>

#include "platform/indy/byte_source.h"
#include "platform/indy/id_http.h"
#include "platform/indy/socket.h"
#include "platform/indy/socket_wait.h"

namespace indy {

class SocketByteSource : public ByteSource {
  public:
    // The reply's time starts now, once the request is sent.
    SocketByteSource(TcpSocket& socket, std::chrono::milliseconds silence,
                     std::chrono::milliseconds replyTime)
        : socket_(socket), silence_(silence), reply_(replyTime) {}
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const std::chrono::milliseconds left = reply_.Left();
        if (left.count() <= 0)
            throw EIdException("reply not complete within the reply time-out");
        return socket_.Receive(buffer, capacity, std::min(BoundedWait(silence_), left));
    }

  private:
    TcpSocket& socket_;
    std::chrono::milliseconds silence_;
    WaitDeadline reply_;
};

}  // namespace indy
