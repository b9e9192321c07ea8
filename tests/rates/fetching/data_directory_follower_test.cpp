// Following a data directory that another instance fetches into: a file
// saved there, changed or removed, or the record of the rates left out of
// them written, brings one reload; half-written and
// foreign files bring none and are logged once each; the directory is only
// read; a stop ends the looking.
#include "tools/rates/fetching/data_directory_follower.h"
#include "tests/rates/support/service_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/rates/support/rates_source.h"
#include "tools/rates/fetching/left_out_record.h"
#include "tools/rates/fetching/saved_rates.h"

namespace rates {
namespace {

using testing_support::ScratchDirectory;

constexpr std::chrono::milliseconds kQuickLook{40};
constexpr std::chrono::seconds kPatience{20};
// Enough looks for a change to have been seen, had there been one.
constexpr std::chrono::milliseconds kSeveralLooks = kQuickLook * 8;

const char* const kDay = "2026-12-14";
const char* const kNextDay = "2026-12-15";

std::string DailyFile(const std::string& day) {
    return "<Cube time='" + day + "'><Cube currency='USD' rate='1.1617'/></Cube>";
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// The reloads and log lines of one follower, waited for.
class Observed {
  public:
    DataDirectoryFollower::Reload Reload() {
        return [this] {
            {
                const std::lock_guard lock(mutex_);
                ++reloads_;
            }
            changed_.notify_all();
        };
    }

    DataDirectoryFollower::Log Log() {
        return [this](const std::string& line) {
            {
                const std::lock_guard lock(mutex_);
                lines_.push_back(line);
            }
            changed_.notify_all();
        };
    }

    // Whether there have been `count` reloads within the patience.
    bool WaitForReloads(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kPatience, [&] { return reloads_ >= count; });
    }

    int Reloads() {
        const std::lock_guard lock(mutex_);
        return reloads_;
    }

    std::vector<std::string> Lines() {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int reloads_ = 0;
    std::vector<std::string> lines_;
};

TEST(DataDirectoryFollower, SavedChangedAndRemovedFilesEachBringAReload) {
    const ScratchDirectory directory;
    rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kDay), kDay);
    Observed observed;
    DataDirectoryFollower follower(directory.Path(), observed.Log(), kQuickLook);
    follower.Start(observed.Reload());

    // What was there at the first look brings nothing.
    std::this_thread::sleep_for(kSeveralLooks);
    EXPECT_EQ(observed.Reloads(), 0);

    const std::filesystem::path next =
        rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kNextDay), kNextDay);
    ASSERT_TRUE(observed.WaitForReloads(1));

    // The same name with other bytes, as when a day is published anew.
    rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kNextDay) + "\n", kNextDay);
    ASSERT_TRUE(observed.WaitForReloads(2));

    std::filesystem::remove(next);
    ASSERT_TRUE(observed.WaitForReloads(3));

    // Every source's files are followed.
    rates::testing_support::SaveRatesFile(directory.Path(), "Date,TWD\n", kNextDay,
                                          testing_support::NorgesBank());
    ASSERT_TRUE(observed.WaitForReloads(4));

    // The record of the rates left out of them, which a reload reads too.
    RecordLeftOut(directory.Path(), {{"norges-bank-", kNextDay, "TWD", 29.5}});
    ASSERT_TRUE(observed.WaitForReloads(5));

    std::this_thread::sleep_for(kSeveralLooks);
    EXPECT_EQ(observed.Reloads(), 5);
    EXPECT_TRUE(observed.Lines().empty());
}

TEST(DataDirectoryFollower, AFileSavedBeforeStartIsTakenUp) {
    const ScratchDirectory directory;
    Observed observed;
    DataDirectoryFollower follower(directory.Path(), observed.Log(), kQuickLook);
    // Between the first look (the rates loaded at start) and the start of
    // the looking.
    rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kDay), kDay);
    follower.Start(observed.Reload());
    EXPECT_TRUE(observed.WaitForReloads(1));
}

TEST(DataDirectoryFollower, ADirectoryMadeLaterIsFollowed) {
    const ScratchDirectory scratch;
    const std::filesystem::path directory = scratch.Path() / "shared";
    Observed observed;
    DataDirectoryFollower follower(directory, observed.Log(), kQuickLook);
    follower.Start(observed.Reload());
    std::this_thread::sleep_for(kSeveralLooks);
    EXPECT_EQ(observed.Reloads(), 0);

    rates::testing_support::SaveRatesFile(directory, DailyFile(kDay), kDay);
    EXPECT_TRUE(observed.WaitForReloads(1));
    EXPECT_TRUE(observed.Lines().empty());
}

TEST(DataDirectoryFollower, HalfWrittenAndForeignFilesArePassedOverWithOneLineEach) {
    const ScratchDirectory directory;
    Observed observed;
    DataDirectoryFollower follower(directory.Path(), observed.Log(), kQuickLook);
    follower.Start(observed.Reload());

    const std::string partial = std::string("eurofxref-") + kDay + ".xml.partial";
    WriteFile(directory.Path() / partial, DailyFile(kDay).substr(0, 20));
    WriteFile(directory.Path() / "notes.txt", "kept here by someone");
    WriteFile(directory.Path() / "eurofxref-2026-13-01.xml", DailyFile(kDay));
    std::filesystem::create_directory(directory.Path() / "eurofxref-2026-12-16.xml");
    // The service's own files beside the rates say nothing.
    rates::testing_support::SaveValidators(directory.Path(),
                                           {"http://127.0.0.1:1/daily.xml", kDay, {"\"e1\"", ""}});
    rates::testing_support::SaveValidators(directory.Path(),
                                           {"http://127.0.0.1:1/nb", kDay, {"\"e2\"", ""}},
                                           testing_support::NorgesBank());
    WriteFile(directory.Path() / "vantelle-rates.log", "vantelle-rates: stopped\n");

    // Long enough for the half-written file to be no save in progress.
    const auto stays = kSaveInProgressTime + kSeveralLooks * 2;
    std::this_thread::sleep_for(stays);
    EXPECT_EQ(observed.Reloads(), 0);
    ASSERT_EQ(observed.Lines().size(), 4u) << testing::PrintToString(observed.Lines());
    const auto linesNaming = [&observed](const std::string& name, const std::string& why) {
        const std::vector<std::string> lines = observed.Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(name + " (" + why) != std::string::npos;
        });
    };
    const std::string foreign = "not a rates file";
    EXPECT_EQ(linesNaming(partial, "a file still being written"), 1);
    EXPECT_EQ(linesNaming("notes.txt", foreign), 1);
    EXPECT_EQ(linesNaming("eurofxref-2026-13-01.xml", foreign), 1);
    EXPECT_EQ(linesNaming("eurofxref-2026-12-16.xml", foreign), 1);

    // The rename that ends a save is a saved file, and the one that comes
    // back later is logged anew.
    std::filesystem::rename(directory.Path() / partial,
                            directory.Path() / (std::string("eurofxref-") + kDay + ".xml"));
    ASSERT_TRUE(observed.WaitForReloads(1));
    WriteFile(directory.Path() / partial, "<");
    std::this_thread::sleep_for(stays);
    EXPECT_EQ(linesNaming(partial, "a file still being written"), 2);
    EXPECT_EQ(observed.Lines().size(), 5u);
    EXPECT_EQ(observed.Reloads(), 1);
}

TEST(DataDirectoryFollower, OnlyReadsTheDirectory) {
    const ScratchDirectory directory;
    rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kDay), kDay);
    WriteFile(directory.Path() / "notes.txt", "kept here by someone");
    const auto times = [&directory] {
        std::vector<std::filesystem::file_time_type> all;
        for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
            all.push_back(entry.last_write_time());
        }
        return all;
    };
    const std::vector<std::string> namesBefore = directory.FileNames();
    const auto timesBefore = times();
    const auto directoryTimeBefore = std::filesystem::last_write_time(directory.Path());
    {
        Observed observed;
        DataDirectoryFollower follower(directory.Path(), observed.Log(), kQuickLook);
        follower.Start(observed.Reload());
        std::this_thread::sleep_for(kSeveralLooks);
    }
    EXPECT_EQ(directory.FileNames(), namesBefore);
    EXPECT_EQ(times(), timesBefore);
    EXPECT_EQ(std::filesystem::last_write_time(directory.Path()), directoryTimeBefore);
}

TEST(DataDirectoryFollower, AFailedReloadIsLoggedAndTheFollowingGoesOn) {
    const ScratchDirectory directory;
    Observed observed;
    DataDirectoryFollower follower(directory.Path(), observed.Log(), kQuickLook);
    int calls = 0;
    follower.Start([&observed, &calls, reload = observed.Reload()] {
        reload();
        if (++calls == 1) {
            throw std::runtime_error("the disk went away");
        }
    });
    rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kDay), kDay);
    ASSERT_TRUE(observed.WaitForReloads(1));
    rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kNextDay), kNextDay);
    ASSERT_TRUE(observed.WaitForReloads(2));
    follower.Stop();
    const std::vector<std::string> lines = observed.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the disk went away"), std::string::npos);
}

TEST(DataDirectoryFollower, StopEndsTheLookingAtOnce) {
    const ScratchDirectory directory;
    Observed observed;
    // Looks an hour apart: the stop must not wait for the next.
    DataDirectoryFollower follower(directory.Path(), observed.Log(), std::chrono::hours(1));
    follower.Start(observed.Reload());
    follower.Stop();
    rates::testing_support::SaveRatesFile(directory.Path(), DailyFile(kDay), kDay);
    follower.Stop();
    EXPECT_EQ(observed.Reloads(), 0);
}

}  // namespace
}  // namespace rates
