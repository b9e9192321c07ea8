/*
 * Holds the platform-neutral part of TcpSocket. The handle moves with ownership, and the
 * destructor closes whatever handle is still held.
 */
#include "platform/indy/socket.h"

#include <string>
#include <utility>

#include "platform/indy/id_http.h"

namespace indy {

TcpSocket::~TcpSocket() {
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        // A self-move is skipped, because closing first would lose the handle.
        Close();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

bool TcpSocket::IsOpen() const {
    return handle_ != kNoHandle;
}

void TcpSocket::SendAll(std::string_view bytes, std::chrono::milliseconds silence) {
    while (!bytes.empty()) {
        const std::size_t sent = SendSome(bytes, silence);
        // SendSome returns 0 only when the peer took nothing within silence, so the wait starts
        // fresh after each partial send.
        if (sent == 0) {
            throw EIdReadTimeout("read time-out: the server took no byte of the request within " +
                                 std::to_string(silence.count()) + " ms");
        }
        bytes.remove_prefix(sent);
    }
}

}  // namespace indy
