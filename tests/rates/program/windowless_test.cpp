// The windowless mode's command line and its log file; the mode itself
// (one service per user, --stop, the end of the session) is tried on the
// installed programs by the install round trip under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "tests/rates/support/rates_source.h"
#include "tools/rates/program/command_line.h"
#include "tools/rates/program/windowless.h"

namespace rates {
namespace {

// --windowless combines with other options, --stop must stand alone, and neither takes a value.
TEST(WindowlessCommandLine, TakesWindowlessWithTheOtherOptionsAndStopAlone) {
    struct Case {
        std::vector<std::string> arguments;
        bool windowless;
        bool stop;
    };
    for (const Case& c : {Case{{"--windowless"}, true, false},
                          Case{{"--windowless", "--listen", "127.0.0.1:8631"}, true, false},
                          Case{{"--stop"}, false, true}, Case{{}, false, false}}) {
        const std::variant<Options, UsageError> parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << testing::PrintToString(c.arguments);
        EXPECT_EQ(std::get<Options>(parsed).windowless, c.windowless);
        EXPECT_EQ(std::get<Options>(parsed).stop, c.stop);
    }
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--windowless=yes"},
                                               {"--stop=now"},
                                               {"--stop", "--windowless"},
                                               {"--check", "--stop"}}) {
        EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine(arguments)))
            << testing::PrintToString(arguments);
    }
}

// Each test gets a fresh scratch directory. root_ is a reference into scratch_, so it must be
// declared after scratch_.
class LogFileTest : public testing::Test {
  protected:
    static void Write(const std::filesystem::path& file, std::uintmax_t bytes) {
        // Writes exactly bytes bytes and replaces any earlier contents.
        std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
    }

    const testing_support::ScratchDirectory scratch_;
    const std::filesystem::path& root_ = scratch_.Path();
};

TEST_F(LogFileTest, MakesTheDataDirectoryAndKeepsALogBelowTheBound) {
    const std::filesystem::path data = root_ / "nested" / "Vantelle";
    // PrepareLogFile creates the missing nested directories and returns the path of the log inside
    // them.
    const std::filesystem::path log = PrepareLogFile(data);
    EXPECT_EQ(log, data / "vantelle-rates.log");
    EXPECT_TRUE(std::filesystem::is_directory(data));
    // A log of exactly kMaxLogBytes is at the bound, not past it, so it stays in place and no old
    // log is made.
    Write(log, kMaxLogBytes);
    EXPECT_EQ(PrepareLogFile(data), log);
    EXPECT_EQ(std::filesystem::file_size(log), kMaxLogBytes);
    EXPECT_FALSE(std::filesystem::exists(data / "vantelle-rates.old.log"));
}

TEST_F(LogFileTest, MovesALogPastTheBoundAsideOverAnOlderOne) {
    const std::filesystem::path log = root_ / "vantelle-rates.log";
    const std::filesystem::path old = root_ / "vantelle-rates.old.log";
    Write(old, 10);
    // One byte past the bound: the log is moved to the old name and replaces the 10-byte older
    // log, and the returned path stays absent until something writes to it.
    Write(log, kMaxLogBytes + 1);
    EXPECT_EQ(PrepareLogFile(root_), log);
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::file_size(old), kMaxLogBytes + 1);
}

}  // namespace
}  // namespace rates
