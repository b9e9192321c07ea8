#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/program/data_directory_lock.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

// A process id and its line end, and then some.
constexpr std::size_t kMaxHolderBytes = 32;

std::string ReadHolder(int file) {
    std::string text(kMaxHolderBytes, '\0');
    const ssize_t read = ::pread(file, text.data(), text.size(), 0);
    text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return HolderIn(text);
}

}  // namespace

DataDirectoryLock::DataDirectoryLock(const std::filesystem::path& directory) {
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    const std::filesystem::path path = directory / kFetchLockFile;
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        throw std::runtime_error(DisplayName(path) + ": cannot be made (" + std::strerror(errno) +
                                 ")");
    }
    if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        const std::string holder = ReadHolder(file);
        ::close(file);
        if (error == EWOULDBLOCK) {
            throw std::runtime_error(HeldByAnother(directory, holder));
        }
        throw std::runtime_error(DisplayName(path) + ": cannot be locked (" + std::strerror(error) +
                                 ")");
    }
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(file, 0) != 0 ||
        ::pwrite(file, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
        const int error = errno;
        ::close(file);
        throw std::runtime_error(DisplayName(path) + ": cannot be written (" +
                                 std::strerror(error) + ")");
    }
    file_ = file;
}

DataDirectoryLock::~DataDirectoryLock() {
    ::close(static_cast<int>(file_));
}

}  // namespace rates
