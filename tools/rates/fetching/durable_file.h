// Files that are either whole or not there: written under a name of this
// process's own, flushed to the disk, then renamed over the old one, so that
// a crash or a full disk leaves the old file as it was and two processes
// saving one name never write into one file.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rates {

// How a file being written ends its name: NAME.PID.partial.
inline constexpr std::string_view kPartialSuffix = ".partial";

// The name a save of `name` is written under until it is put in place:
// NAME.PID.partial, with this process's id.
std::string PartialName(const std::string& name);

// Saves `bytes` as `directory`/`name`, whole or not at all (the directory is
// made when missing): written to its partial name, flushed, renamed over.
// The partial file is removed on every failure. Throws std::runtime_error
// naming the file and the step that failed.
void SaveFileDurably(const std::filesystem::path& directory, const std::string& name,
                     std::string_view bytes);

// Removes every partial file of `directory`, whichever process wrote it, and
// gives their names. Only for the one process that saves there (the holder
// of the directory's lock), when no save of its own is under way.
std::vector<std::string> RemovePartialFiles(const std::filesystem::path& directory);

// The steps of a save, as a fault put in their way names them.
enum class DurableStep { Made, Written, Flushed, PutInPlace };

// Why `step` of the save of `path` fails, or nothing for it to go on.
using DurableFault =
    std::function<std::optional<std::string>(DurableStep step, const std::filesystem::path& path)>;

// For tests: every save of this process meets `fault` before each step, as
// it would meet a full or read-only disk; an empty one takes it away again.
// Thread-safe.
void SetDurableFault(DurableFault fault);

// What the fault set says of `step`; nothing without one. For the systems'
// halves of this file.
std::optional<std::string> DurableFaultAt(DurableStep step, const std::filesystem::path& path);

// Writes `bytes` to `path` (made or emptied) and flushes it to the disk.
// Throws std::runtime_error naming the file.
void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` to `to`, replacing `to` in one step. Throws std::runtime_error.
void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

// This process's id.
unsigned long CurrentProcessId();

}  // namespace rates
