#include <winsock2.h>

#include "tools/rates/listen_socket.h"

namespace rates {

void ConfigureListenSocket(socket_t socket) {
    const BOOL yes = TRUE;
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
}

}  // namespace rates
