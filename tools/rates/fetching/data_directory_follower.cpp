#include "tools/rates/fetching/data_directory_follower.h"

#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include "tools/rates/fetching/durable_file.h"
#include "tools/rates/fetching/left_out_record.h"
#include "tools/rates/fetching/saved_rates.h"
#include "tools/rates/sources/rates_file.h"

namespace rates {

namespace {

// The windowless service's log and the one it keeps from before: the
// service's own, and no rates.
constexpr std::string_view kLogSuffix = ".log";

// Files of the directory that the service keeps beside the rates and that
// no reload reads: passed over without a word.
bool IsServiceFile(std::string_view name) {
    return IsValidatorsName(name) || name == kFetchLockFile ||
           (name.starts_with("vantelle-rates") && name.ends_with(kLogSuffix));
}

// Files that a reload reads: a change of any of them is taken up.
bool IsReadByReload(std::string_view name) {
    return IsSavedRatesName(name) || name == kLeftOutRecordFile;
}

}  // namespace

DataDirectoryFollower::DataDirectoryFollower(std::filesystem::path directory, Log log,
                                             std::chrono::milliseconds interval)
    : directory_(std::move(directory)), log_(std::move(log)), interval_(interval) {
    seen_ = Look();
}

DataDirectoryFollower::~DataDirectoryFollower() {
    Stop();
}

void DataDirectoryFollower::Start(Reload reload) {
    if (thread_.joinable()) {
        return;
    }
    reload_ = std::move(reload);
    thread_ = std::thread([this] { Run(); });
}

void DataDirectoryFollower::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

DataDirectoryFollower::SeenFiles DataDirectoryFollower::Look() {
    SeenFiles found;
    std::set<std::string> passedOver;
    std::map<std::string, std::chrono::steady_clock::time_point> partials;
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    std::error_code error;
    std::filesystem::directory_iterator entries(directory_, error);
    // A directory not there (yet) holds nothing saved.
    const std::filesystem::directory_iterator end;
    for (; !error && entries != end; entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        const std::string name = DisplayName(entry.path().filename());
        if (IsServiceFile(name)) {
            continue;
        }
        std::error_code fileError;
        if (IsReadByReload(name) && entry.is_regular_file(fileError)) {
            SeenFile file;
            file.size = entry.file_size(fileError);
            if (!fileError) {
                file.changed = entry.last_write_time(fileError);
            }
            // A file removed since the listing is simply not there.
            if (!fileError) {
                found.emplace(name, file);
            }
            continue;
        }
        const bool partial = name.ends_with(kPartialSuffix);
        if (partial) {
            const auto seen = partials_.find(name);
            const auto firstSeen = seen != partials_.end() ? seen->second : now;
            partials.emplace(name, firstSeen);
            // A save in progress is there for a moment only: it is passed
            // over without a word unless it stays for kSaveInProgressTime.
            if (now - firstSeen < kSaveInProgressTime) {
                continue;
            }
        }
        if (passedOver.insert(name).second && !passedOver_.contains(name)) {
            const std::string why =
                partial ? "a file still being written" : "not a rates file of the service";
            log_("passed over " + DisplayName(directory_ / entry.path().filename()) + " (" + why +
                 ")");
        }
    }
    passedOver_ = std::move(passedOver);
    partials_ = std::move(partials);
    return found;
}

void DataDirectoryFollower::Run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
        lock.unlock();
        SeenFiles now = Look();
        if (now != seen_) {
            seen_ = std::move(now);
            try {
                reload_();
            } catch (const std::exception& error) {
                log_("cannot take up the files of " + DisplayName(directory_) + ": " +
                     error.what());
            }
        }
        lock.lock();
    }
}

}  // namespace rates
