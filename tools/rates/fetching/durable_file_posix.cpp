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

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step,
                       const std::string& why) {
    throw std::runtime_error(DisplayName(path) + ": cannot be " + step + " (" + why + ")");
}

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step, int error) {
    Fail(path, step, std::string(std::strerror(error)));
}

// Fails `step` as the fault set for it says, closing `file` first.
void FailOnFault(DurableStep step, const std::filesystem::path& path, const char* named, int file) {
    if (const std::optional<std::string> why = DurableFaultAt(step, path)) {
        if (file >= 0) {
            ::close(file);
        }
        Fail(path, named, *why);
    }
}

}  // namespace

void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes) {
    FailOnFault(DurableStep::Made, path, "made", -1);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
        Fail(path, "made", errno);
    }
    FailOnFault(DurableStep::Written, path, "written", file);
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
    FailOnFault(DurableStep::Flushed, path, "flushed", file);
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
    FailOnFault(DurableStep::PutInPlace, to, "put in place", -1);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        Fail(to, "put in place", errno);
    }
}

unsigned long CurrentProcessId() {
    return static_cast<unsigned long>(::getpid());
}

}  // namespace rates
