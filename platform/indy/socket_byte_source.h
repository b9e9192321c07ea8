// The reply's bytes as they arrive on the client's connection: each read
// within the silence allowed, all of them within the time the reply has.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>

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
        : socket_(socket), silence_(silence), replyTime_(replyTime), reply_(replyTime) {}
    // Throws EIdReadTimeout naming the limit that ran out.
    std::size_t Read(char* buffer, std::size_t capacity) override {
        const std::chrono::milliseconds left = reply_.Left();
        if (left.count() <= 0) {
            ThrowReplyTimeout();
        }
        const std::chrono::milliseconds silence = BoundedWait(silence_);
        try {
            return socket_.Receive(buffer, capacity, std::min(silence, left));
        } catch (const EIdReadTimeout&) {
            if (left < silence) {
                ThrowReplyTimeout();
            }
            throw EIdReadTimeout("read time-out: no byte of the reply within " +
                                 std::to_string(silence.count()) + " ms");
        }
    }

  private:
    [[noreturn]] void ThrowReplyTimeout() const {
        throw EIdReadTimeout("reply time-out: the reply was not complete within " +
                             std::to_string(replyTime_.count()) + " ms");
    }

    TcpSocket& socket_;
    std::chrono::milliseconds silence_;
    std::chrono::milliseconds replyTime_;
    WaitDeadline reply_;
};

}  // namespace indy
