// The HTTP client component: one client, one GET, the reply body as text.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/indy/limits.h"

namespace indy {

// A failure of the network layer: a bad address, a reply cut off or broken,
// a limit exceeded, and the two kinds below. what() is one line of UTF-8
// that says what went wrong.
class EIdException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// No connection to the server: its name did not resolve, or the system
// refused the attempt. what() names HOST:PORT and the system's message.
class EIdConnectError : public EIdException {
  public:
    EIdConnectError(const std::string& message, int lastError);
    // The system's error code (errno, WSAGetLastError() or the resolver's code).
    int LastError;
};

// ReadTimeout or ReplyTimeout ran out; what() says which, and after how long.
class EIdReadTimeout : public EIdException {
  public:
    using EIdException::EIdException;
};

// A reply whose status the client does not accept.
class EIdHTTPProtocolException : public EIdException {
  public:
    EIdHTTPProtocolException(int errorCode, std::u16string statusLine, std::u16string errorMessage);
    // The status code of the reply (0 when the status line held none).
    int ErrorCode;
    // The status line as received.
    std::u16string Message;
    // The reply body, decoded by the same rules as a successful body.
    std::u16string ErrorMessage;
};

struct TIdHTTPRequest {
    std::u16string UserAgent;
};

class TIdHTTP {
  public:
    TIdHTTP();
    ~TIdHTTP();
    TIdHTTP(const TIdHTTP&) = delete;
    TIdHTTP& operator=(const TIdHTTP&) = delete;

    TIdHTTPRequest Request;
    // Longest silence while waiting for any byte of the reply, or for the
    // server to take the request; 0 or less waits for nothing, at most some
    // 24 days are waited. The connection attempt itself lasts as long as the
    // system lets it.
    std::chrono::milliseconds ReadTimeout = kDefaultReadTimeout;
    // Longest time for the whole reply, from the request sent to the last byte
    // of the body, however the peer spreads its bytes; 0 or less waits for nothing.
    std::chrono::milliseconds ReplyTimeout = kDefaultReplyTimeout;

    // One exchange on a new connection: the body of an accepted reply as
    // text, or a throw of EIdHTTPProtocolException or EIdException. A client
    // keeps no cookies and sends none: a reply's cookie would only matter to
    // a later request, and each command makes one request on a client of its own.
    std::u16string Get(std::u16string_view url);
    // The same exchange, the body's text written into `content`: over what it
    // held, in the room it has, wherever the body turns into text as it
    // arrives (a body whose headers alone decide its set, README.md), so that
    // a caller that reads reply after reply into the same text has its memory
    // mapped once, not for every reply. On a throw `content` is left empty;
    // a refused reply's body is in the exception.
    void Get(std::u16string_view url, std::u16string& content);

  private:
    struct Connection;
    // The last reply's connection, left open as a keep-alive client leaves it
    // unless the server asked to close, so that the server sees its end when
    // the client goes. It is never used again: the next Get closes it and
    // opens a connection of its own.
    std::unique_ptr<Connection> connection_;
};

}  // namespace indy
