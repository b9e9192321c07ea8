// What the starter does for each way the service can answer, or not.
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>

#include "tools/start/service_starter.h"

namespace start {
namespace {

// Answers and the launched service's life as scripted, one entry per look.
class ScriptedLauncher : public ServiceLauncher {
  public:
    ScriptedLauncher(std::deque<bool> answers, std::deque<bool> stillRuns, bool launchFails)
        : answers_(std::move(answers)),
          stillRuns_(std::move(stillRuns)),
          launchFails_(launchFails) {}

    bool Answers() override { return Next(answers_); }
    void Launch() override {
        ++launches;
        if (launchFails_) {
            throw std::runtime_error("cannot start vantelle-rates.exe");
        }
    }
    bool LaunchedStillRuns() override { return Next(stillRuns_); }
    void Pause() override { ++pauses; }

    int launches = 0;
    int pauses = 0;

  private:
    // The last entry holds for every later look.
    static bool Next(std::deque<bool>& script) {
        const bool value = script.front();
        if (script.size() > 1) {
            script.pop_front();
        }
        return value;
    }

    std::deque<bool> answers_;
    std::deque<bool> stillRuns_;
    bool launchFails_;
};

TEST(ServiceStarter, StartsOnlyWhenNothingAnswersAndWaitsForTheAnswer) {
    struct Case {
        const char* name;
        std::deque<bool> answers;
        std::deque<bool> stillRuns;
        ServiceState expected;
        int launches;
        int pauses;
    };
    const int looks = 5;
    for (const Case& c : {
             Case{"answers already", {true}, {true}, ServiceState::AlreadyAnswering, 0, 0},
             Case{"answers at the first look", {false, true}, {true}, ServiceState::Started, 1, 0},
             Case{"answers at the third look",
                  {false, false, false, true},
                  {true},
                  ServiceState::Started,
                  1,
                  2},
             Case{"ends before it answers", {false}, {true, false}, ServiceState::EndedEarly, 1, 1},
             // Another service took the address just as this one found it taken.
             Case{"ends while another answers",
                  {false, false, true},
                  {false},
                  ServiceState::Started,
                  1,
                  0},
             Case{"never answers", {false}, {true}, ServiceState::NotAnswering, 1, looks},
         }) {
        ScriptedLauncher launcher(c.answers, c.stillRuns, false);
        EXPECT_EQ(EnsureServiceAnswers(launcher, looks), c.expected) << c.name;
        EXPECT_EQ(launcher.launches, c.launches) << c.name;
        EXPECT_EQ(launcher.pauses, c.pauses) << c.name;
        EXPECT_FALSE(Describe(c.expected).empty());
    }
}

// The window opens whatever the state; a service that cannot be started is
// one such state, not a failure of the starter.
TEST(ServiceStarter, ALaunchThatFailsIsAStateAndWaitsForNothing) {
    ScriptedLauncher launcher({false}, {false}, true);
    EXPECT_EQ(EnsureServiceAnswers(launcher, 5), ServiceState::NotStarted);
    EXPECT_EQ(launcher.launches, 1);
    EXPECT_EQ(launcher.pauses, 0);
    EXPECT_FALSE(Describe(ServiceState::NotStarted).empty());
}

}  // namespace
}  // namespace start
