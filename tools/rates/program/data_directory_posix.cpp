#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/rates/program/data_directory.h"

namespace rates {

namespace {

// Only an absolute path counts: a relative XDG_DATA_HOME is to be ignored.
const char* AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::filesystem::path DefaultDataDirectory() {
    if (const char* dataHome = AbsoluteVariable("XDG_DATA_HOME")) {
        return std::filesystem::path(dataHome) / "vantelle";
    }
    if (const char* home = AbsoluteVariable("HOME")) {
        return std::filesystem::path(home) / ".local" / "share" / "vantelle";
    }
    throw std::runtime_error("neither XDG_DATA_HOME nor HOME names a folder for the data");
}

}  // namespace rates
