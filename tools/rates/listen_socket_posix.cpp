#include <sys/socket.h>

#include "tools/rates/listen_socket.h"

namespace rates {

void ConfigureListenSocket(socket_t socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace rates
