#include "tools/rates/server/listen_socket.h"

namespace rates {

void ConfigureListenSocket(boost::asio::ip::tcp::acceptor& acceptor,
                           boost::system::error_code& error) {
    acceptor.set_option(boost::asio::socket_base::reuse_address(true), error);
}

}  // namespace rates
