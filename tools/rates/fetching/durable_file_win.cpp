#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step,
                       const std::string& why) {
    throw std::runtime_error(DisplayName(path) + ": cannot be " + step + " (" + why + ")");
}

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step) {
    Fail(path, step, "error " + std::to_string(GetLastError()));
}

// Fails `step` as the fault set for it says, closing `file` first.
void FailOnFault(DurableStep step, const std::filesystem::path& path, const char* named,
                 HANDLE file) {
    if (const std::optional<std::string> why = DurableFaultAt(step, path)) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
        Fail(path, named, *why);
    }
}

}  // namespace

void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
    FailOnFault(DurableStep::Made, path, "made", INVALID_HANDLE_VALUE);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail(path, "made");
    }
    FailOnFault(DurableStep::Written, path, "written", file);
    std::size_t written = 0;
    while (written < bytes.size()) {
        DWORD now = 0;
        const DWORD piece =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
        if (!WriteFile(file, bytes.data() + written, piece, &now, nullptr) || now == 0) {
            CloseHandle(file);
            Fail(path, "written");
        }
        written += now;
    }
    FailOnFault(DurableStep::Flushed, path, "flushed", file);
    if (!FlushFileBuffers(file)) {
        CloseHandle(file);
        Fail(path, "flushed");
    }
    CloseHandle(file);
}

void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    FailOnFault(DurableStep::PutInPlace, to, "put in place", INVALID_HANDLE_VALUE);
    if (!MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Fail(to, "put in place");
    }
}

unsigned long CurrentProcessId() {
    return GetCurrentProcessId();
}

}  // namespace rates
