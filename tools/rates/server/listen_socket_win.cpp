#include <winsock2.h>

#include <cstddef>

#include "tools/rates/server/listen_socket.h"

namespace rates {

namespace {

// A socket option in the form Asio takes for those it does not name.
class ExclusiveAddressUse {
  public:
    template <typename Protocol>
    int level(const Protocol&) const {
        return SOL_SOCKET;
    }
    template <typename Protocol>
    int name(const Protocol&) const {
        return SO_EXCLUSIVEADDRUSE;
    }
    template <typename Protocol>
    const BOOL* data(const Protocol&) const {
        return &value_;
    }
    template <typename Protocol>
    std::size_t size(const Protocol&) const {
        return sizeof value_;
    }

  private:
    BOOL value_ = TRUE;
};

}  // namespace

void ConfigureListenSocket(boost::asio::ip::tcp::acceptor& acceptor,
                           boost::system::error_code& error) {
    acceptor.set_option(ExclusiveAddressUse{}, error);
}

}  // namespace rates
