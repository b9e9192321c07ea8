#include "tools/rates/fetching/durable_file.h"

#include <mutex>
#include <system_error>

#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

std::mutex& FaultMutex() {
    static std::mutex mutex;
    return mutex;
}

DurableFault& Fault() {
    static DurableFault fault;
    return fault;
}

}  // namespace

std::string PartialName(const std::string& name) {
    return name + "." + std::to_string(CurrentProcessId()) + std::string(kPartialSuffix);
}

void SaveFileDurably(const std::filesystem::path& directory, const std::string& name,
                     std::string_view bytes) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const std::filesystem::path partial = directory / PartialName(name);
    try {
        WriteFileDurably(partial, bytes);
        MoveIntoPlace(partial, directory / name);
    } catch (...) {
        std::filesystem::remove(partial, error);
        throw;
    }
}

std::vector<std::string> RemovePartialFiles(const std::filesystem::path& directory) {
    std::vector<std::string> removed;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    const std::filesystem::directory_iterator end;
    for (; !error && entries != end; entries.increment(error)) {
        const std::string name = DisplayName(entries->path().filename());
        std::error_code fileError;
        if (name.ends_with(kPartialSuffix) && entries->is_regular_file(fileError) &&
            std::filesystem::remove(entries->path(), fileError)) {
            removed.push_back(name);
        }
    }
    return removed;
}

void SetDurableFault(DurableFault fault) {
    const std::lock_guard lock(FaultMutex());
    Fault() = std::move(fault);
}

std::optional<std::string> DurableFaultAt(DurableStep step, const std::filesystem::path& path) {
    const std::lock_guard lock(FaultMutex());
    if (!Fault()) {
        return std::nullopt;
    }
    return Fault()(step, path);
}

}  // namespace rates
