// Follows a data directory that another instance of the service fetches
// into: a thread of its own looks at the directory every few seconds, and
// when the saved rates files there or the record of the rates left out of
// them have changed (a name, a size or a time of change) it calls the
// reload, the same one that SIGHUP runs. The fetcher
// saves each file atomically (written to NAME.PID.partial, flushed, renamed),
// so a saved name always holds a whole file.
//
// It only reads the directory, never writes into it, and takes no lock of
// it. A half-written (.partial) or foreign file is passed over, with one log
// line for each such file while it stays.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace rates {

// How often the directory is looked at: a file saved is taken up within
// this and the time of one reload.
inline constexpr std::chrono::milliseconds kFollowInterval{2000};
// A half-written file is a save in progress until it has been there this
// long: a save is written, flushed and renamed far sooner, also on a loaded
// machine, whatever the interval of the looks.
inline constexpr std::chrono::milliseconds kSaveInProgressTime{1000};

class DataDirectoryFollower {
  public:
    using Reload = std::function<void()>;
    using Log = std::function<void(const std::string&)>;

    // Takes the first look at once, so that a file saved after this is
    // taken up even when it comes before Start. `log` takes one line at a
    // time; neither it nor the reload is called once Stop has returned.
    DataDirectoryFollower(std::filesystem::path directory, Log log,
                          std::chrono::milliseconds interval = kFollowInterval);
    ~DataDirectoryFollower();
    DataDirectoryFollower(const DataDirectoryFollower&) = delete;
    DataDirectoryFollower& operator=(const DataDirectoryFollower&) = delete;

    // Starts looking; `reload` runs on the follower's thread.
    void Start(Reload reload);
    // Ends the looking; a reload under way is finished first.
    void Stop();

    const std::filesystem::path& Directory() const { return directory_; }

  private:
    struct SeenFile {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type changed;
        bool operator==(const SeenFile&) const = default;
    };
    using SeenFiles = std::map<std::string, SeenFile>;

    // The saved rates files and the record as they are now; logs the files passed over
    // that were not there at the look before.
    SeenFiles Look();
    void Run();

    std::filesystem::path directory_;
    Log log_;
    std::chrono::milliseconds interval_;
    Reload reload_;
    SeenFiles seen_;
    // The names passed over at the last look, each logged once.
    std::set<std::string> passedOver_;
    // The half-written files of the last look, each with when it was first
    // seen.
    std::map<std::string, std::chrono::steady_clock::time_point> partials_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace rates
