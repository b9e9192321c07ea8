// Options of the listening socket. The HTTP library's own choice on Linux is
// SO_REUSEPORT, which lets a second server bind the same port and silently
// share its requests; the service wants a port of its own.
#pragma once

#include <httplib.h>

namespace rates {

// POSIX: SO_REUSEADDR only, so that a restart need not wait out TIME_WAIT.
// Windows: SO_EXCLUSIVEADDRUSE.
void ConfigureListenSocket(socket_t socket);

}  // namespace rates
