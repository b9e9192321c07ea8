/*
 * Keeps a loopback socket bound but never listening for the whole life of the object, and keeps
 * the Boost.Asio types inside Holder so the header needs none of them.
 */
#include "tests/support/refusing_port.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace testing_support {

namespace net = boost::asio;
using tcp = net::ip::tcp;

struct RefusingPort::Holder {
    net::io_context io;
    // Opened without SO_REUSEADDR, so that no other socket may share the port.
    tcp::socket socket{io, tcp::v4()};
};

RefusingPort::RefusingPort() : holder_(std::make_unique<Holder>()) {
    // Port 0 lets the system choose, and the chosen port is read back at once.
    holder_->socket.bind({net::ip::address_v4::loopback(), 0});
    port_ = holder_->socket.local_endpoint().port();
}

RefusingPort::~RefusingPort() = default;

std::u16string RefusingPort::Host() const {
    const std::string host = "127.0.0.1:" + std::to_string(port_);
    return std::u16string(host.begin(), host.end());
}

}  // namespace testing_support
