#include <windows.h>

#include <stdexcept>
#include <system_error>

#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/program/data_directory_lock.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

// A process id and its line end, and then some.
constexpr DWORD kMaxHolderBytes = 32;

// The byte locked lies far beyond the process id, which the next instance
// then still reads: a lock keeps others from reading the bytes it covers.
OVERLAPPED LockedByte() {
    OVERLAPPED at{};
    at.OffsetHigh = 1;
    return at;
}

std::string ReadHolder(HANDLE file) {
    char text[kMaxHolderBytes];
    DWORD read = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !ReadFile(file, text, sizeof text, &read, nullptr)) {
        return {};
    }
    return HolderIn(std::string(text, read));
}

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step, DWORD error) {
    throw std::runtime_error(DisplayName(path) + ": cannot be " + step + " (error " +
                             std::to_string(error) + ")");
}

}  // namespace

DataDirectoryLock::DataDirectoryLock(const std::filesystem::path& directory) {
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    const std::filesystem::path path = directory / kFetchLockFile;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Fail(path, "made", GetLastError());
    }
    OVERLAPPED at = LockedByte();
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = GetLastError();
        const std::string holder = ReadHolder(file);
        CloseHandle(file);
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            throw std::runtime_error(HeldByAnother(directory, holder));
        }
        Fail(path, "locked", error);
    }
    const std::string id = std::to_string(GetCurrentProcessId()) + "\r\n";
    DWORD written = 0;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !WriteFile(file, id.data(), static_cast<DWORD>(id.size()), &written, nullptr) ||
        written != id.size() || !SetEndOfFile(file)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        Fail(path, "written", error);
    }
    file_ = reinterpret_cast<std::intptr_t>(file);
}

DataDirectoryLock::~DataDirectoryLock() {
    CloseHandle(reinterpret_cast<HANDLE>(file_));
}

}  // namespace rates
