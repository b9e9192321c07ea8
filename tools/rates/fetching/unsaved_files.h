// The files a source's keeper has taken and serves but could not save in the
// data directory (a full disk, one made read-only): their bytes are kept and
// saved again with a backoff of their own, so that each day served is on disk
// soon after the directory takes writes again, without fetching it anew.
// A day counts as held in the data directory only once it is saved.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/rates/fetching/backoff.h"
#include "tools/rates/fetching/saved_rates.h"

namespace rates {

// A file waiting to be saved.
struct UnsavedFile {
    // What it holds, as the log and /healthz name it: its day for a daily
    // file, "eur 2026-03-01 to 2026-05-27" for a piece of history.
    std::string what;
    // Writes it again (with its validators, for a daily file); throws when
    // it cannot.
    std::function<void()> save;
    // The days it covers once saved.
    SavedFile covers;
};

class UnsavedFiles {
  public:
    using Clock = std::chrono::steady_clock;

    // The waits between tries are bounded by `bound`.
    explicit UnsavedFiles(std::chrono::milliseconds bound) : backoff_(bound) {}

    // Keeps `file` to be saved at the next try, in place of one with the
    // same `what`; when none was due, a try is due after the backoff.
    void Keep(UnsavedFile file);
    // When the next try is due; nothing while none waits.
    std::optional<Clock::time_point> Due() const { return due_; }
    // Tries to save each file kept with `save` (true when it did): those
    // saved are let go, the others are due again after the next wait. Once
    // all are saved, the backoff starts over.
    void Try(const std::function<bool(const UnsavedFile&)>& save);
    bool Empty() const { return files_.empty(); }
    // What the files hold, oldest kept first.
    std::vector<std::string> Names() const;
    // The days they would cover.
    std::vector<SavedFile> Covers() const;

  private:
    Backoff backoff_;
    std::vector<UnsavedFile> files_;
    std::optional<Clock::time_point> due_;
};

}  // namespace rates
