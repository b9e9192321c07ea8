#include "platform/rtl/large_buffer.h"

namespace rtl {

// Windows maps large pages only for programs granted the right to lock
// memory; a buffer of ours keeps the system's usual pages.
void AdviseLargeBuffer(void*, std::size_t) {}

}  // namespace rtl
