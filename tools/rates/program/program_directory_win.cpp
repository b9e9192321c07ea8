#include <windows.h>

#include <stdexcept>
#include <string>

#include "tools/rates/program/program_directory.h"

namespace rates {

std::filesystem::path ProgramDirectory() {
    // Paths may be longer than MAX_PATH; the buffer grows until the name fits.
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            throw std::runtime_error("cannot find the program's own folder");
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace rates
