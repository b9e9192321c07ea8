// Options of the listening socket. Linux servers often set SO_REUSEPORT,
// which lets a second server bind the same port and silently share its
// requests; the service wants a port of its own.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

namespace rates {

// POSIX: SO_REUSEADDR only, so that a restart need not wait out TIME_WAIT.
// Windows: SO_EXCLUSIVEADDRUSE, so that no other program can take the port.
// For an open, not yet bound acceptor.
void ConfigureListenSocket(boost::asio::ip::tcp::acceptor& acceptor,
                           boost::system::error_code& error);

}  // namespace rates
