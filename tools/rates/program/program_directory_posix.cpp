#include <stdexcept>
#include <system_error>

#include "tools/rates/program/program_directory.h"

namespace rates {

std::filesystem::path ProgramDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("cannot find the program's own folder: " + error.message());
    }
    return program.parent_path();
}

}  // namespace rates
