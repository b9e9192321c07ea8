/*
 * Runs one GET: parse the address, connect, send the request, and read the reply through a socket
 * byte source bound by both time-outs. The socket is kept when the server did not ask to close,
 * and a refused status becomes EIdHTTPProtocolException carrying the decoded body.
 */
#include "platform/indy/id_http.h"

#include <utility>

#include "platform/indy/reply_reader.h"
#include "platform/indy/request_writer.h"
#include "platform/indy/socket.h"
#include "platform/indy/socket_byte_source.h"
#include "platform/indy/url.h"
#include "platform/rtl/text.h"

namespace indy {

EIdHTTPProtocolException::EIdHTTPProtocolException(int errorCode, std::u16string statusLine,
                                                   std::u16string errorMessage)
    : EIdException(rtl::Utf16ToUtf8(statusLine)),
      ErrorCode(errorCode),
      Message(std::move(statusLine)),
      ErrorMessage(std::move(errorMessage)) {}

EIdConnectError::EIdConnectError(const std::string& message, int lastError)
    : EIdException(message), LastError(lastError) {}

struct TIdHTTP::Connection {
    TcpSocket socket;
};

TIdHTTP::TIdHTTP() = default;
TIdHTTP::~TIdHTTP() = default;

std::u16string TIdHTTP::Get(std::u16string_view url) {
    std::u16string content;
    Get(url, content);
    return content;
}

void TIdHTTP::Get(std::u16string_view url, std::u16string& content) {
    // The last reply's connection is closed, never used for this request.
    connection_.reset();
    try {
        const HttpAddress address = ParseHttpAddress(url);
        TcpSocket socket = ConnectTcp4(address.host, address.port);
        socket.SendAll(ComposeRequest(address, Request.UserAgent), ReadTimeout);
        SocketByteSource source(socket, ReadTimeout, ReplyTimeout);
        ReplyOutcome reply = ReadReply(source, content);
        if (!reply.closeConnection) {
            connection_ = std::make_unique<Connection>(Connection{std::move(socket)});
        }
        if (!reply.accepted) {
            // The connection is stored before this throw, so a refused reply still leaves it open;
            // the body moves into the exception and `content` is emptied.
            throw EIdHTTPProtocolException(reply.statusCode, std::move(reply.statusLine),
                                           std::exchange(content, std::u16string()));
        }
    } catch (...) {
        // A reply cut off has left part of its body.
        content.clear();
        throw;
    }
}

}  // namespace indy
