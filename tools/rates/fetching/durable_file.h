// Files that are either whole or not there: written, flushed to the disk,
// then renamed over the old one, so that a crash or a full disk leaves the
// old file as it was.
#pragma once

#include <filesystem>
#include <string_view>

namespace rates {

// Writes `bytes` to `path` (made or emptied) and flushes it to the disk.
// Throws std::runtime_error naming the file.
void WriteFileDurably(const std::filesystem::path& path, std::string_view bytes);

// Renames `from` to `to`, replacing `to` in one step. Throws std::runtime_error.
void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace rates
