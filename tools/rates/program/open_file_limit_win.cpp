#include <limits>

#include "tools/rates/program/open_file_limit.h"

namespace rates {

std::size_t RaiseOpenFileLimit() {
    return std::numeric_limits<std::size_t>::max();
}

}  // namespace rates
