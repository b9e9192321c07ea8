// The lock of a data directory that an instance fetches into: one instance
// fetches and saves there, any number follow it (--follow, which takes no
// lock). An advisory lock on kFetchLockFile in the directory (flock, LockFileEx),
// held while the process runs and let go by the system when it ends however
// it ends; the file holds the holder's process id, for the refusal of the next.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace rates {

class DataDirectoryLock {
  public:
    // Takes the lock of `directory` (made when missing) and writes this
    // process's id into its file. Throws std::runtime_error when another
    // process holds it (naming that process and what to run instead), or
    // when the lock cannot be taken.
    explicit DataDirectoryLock(const std::filesystem::path& directory);
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  private:
    // The open lock file: a descriptor, or a HANDLE.
    std::intptr_t file_;
};

// The refusal when another process holds the lock of `directory`; `holder`
// is its process id as its lock file says, empty when unknown.
std::string HeldByAnother(const std::filesystem::path& directory, const std::string& holder);

// The process id at the start of the lock file's `text`; empty for none.
std::string HolderIn(const std::string& text);

}  // namespace rates
