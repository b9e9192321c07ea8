#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step, int error) {
    throw std::runtime_error(DisplayName(path) + ": cannot be " + step + " (" +
                             std::strerror(error) + ")");
}

}  // namespace

void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        Fail(path, "made", errno);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t now = ::write(file, bytes.data() + written, bytes.size() - written);
        if (now < 0 && errno == EINTR) {
            continue;
        }
        if (now <= 0) {
            const int error = now < 0 ? errno : EIO;
            ::close(file);
            Fail(path, "written", error);
        }
        written += static_cast<std::size_t>(now);
    }
    if (::fsync(file) != 0) {
        const int error = errno;
        ::close(file);
        Fail(path, "flushed", error);
    }
    if (::close(file) != 0) {
        Fail(path, "written", errno);
    }
}

void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        Fail(to, "put in place", errno);
    }
}

}  // namespace rates
