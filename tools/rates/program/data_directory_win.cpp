#include <windows.h>

#include <stdexcept>
#include <string>

#include "tools/rates/program/data_directory.h"

namespace rates {

std::filesystem::path DefaultDataDirectory() {
    // The variable is read rather than the known-folder API so that a service
    // started from the installer, the logon entry or a test finds the same
    // folder as the user's own programs, and no shell32/ole32 is loaded.
    std::wstring value(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0) {
            throw std::runtime_error("LOCALAPPDATA names no folder for the data");
        }
        if (length < value.size()) {
            value.resize(length);
            return std::filesystem::path(value) / L"Vantelle";
        }
        value.resize(length);
    }
}

}  // namespace rates
