// The number of descriptors the process may hold, which bounds the
// connections it can keep open.
#pragma once

#include <cstddef>

namespace rates {

// Raises the soft limit on open files to the hard limit the system allows,
// and gives the limit now in force. Windows counts no such limit against
// sockets: there it gives the largest std::size_t.
std::size_t RaiseOpenFileLimit();

}  // namespace rates
