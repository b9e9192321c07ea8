#include "tools/rates/fetching/unsaved_files.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace rates {

void UnsavedFiles::Keep(UnsavedFile file) {
    const auto same = std::find_if(files_.begin(), files_.end(), [&file](const UnsavedFile& kept) {
        return kept.what == file.what;
    });
    if (same != files_.end()) {
        *same = std::move(file);
    } else {
        files_.push_back(std::move(file));
    }
    if (!due_) {
        due_ = Clock::now() + backoff_.Take();
    }
}

void UnsavedFiles::Try(const std::function<bool(const UnsavedFile&)>& save) {
    std::erase_if(files_, save);
    if (files_.empty()) {
        due_.reset();
        backoff_.Reset();
    } else {
        due_ = Clock::now() + backoff_.Take();
    }
}

std::vector<std::string> UnsavedFiles::Names() const {
    std::vector<std::string> names;
    for (const UnsavedFile& file : files_) {
        names.push_back(file.what);
    }
    return names;
}

std::vector<SavedFile> UnsavedFiles::Covers() const {
    std::vector<SavedFile> covers;
    for (const UnsavedFile& file : files_) {
        covers.push_back(file.covers);
    }
    return covers;
}

}  // namespace rates
