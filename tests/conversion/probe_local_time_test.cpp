// The probe's timestamp is the wall clock of the zone the program runs in,
// not UTC. The program runs in UTC+14 (the Line Islands, as far from UTC as
// a zone goes): CTest sets TZ for the Windows build, whose system reads the
// zone when the program starts, and natively the test sets it itself. A
// stamp in UTC, or in the machine's own zone, would be hours off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "conversion/service_exchange.h"
#include "tests/support/loopback_peer.h"

namespace conversion {
namespace {

using std::chrono::system_clock;

// Also in tests/conversion/CMakeLists.txt, for the Windows build.
constexpr const char* kFarZone = "LINT-14";
constexpr std::chrono::hours kFarZoneOffset{14};

// "yyyymmddhhnnss" of a moment in the far zone, worked out from UTC alone.
std::string FarZoneStamp(system_clock::time_point utc) {
    const auto local = std::chrono::floor<std::chrono::seconds>(utc) + kFarZoneOffset;
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(local - day);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02u%02u%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return stamp;
}

TEST(ProbeLocalTime, StampIsTheWallClockOfTheLocalZoneNotUtc) {
#ifndef _WIN32
    setenv("TZ", kFarZone, 1);
    tzset();
#endif
    testing_support::LoopbackPeer peer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    const system_clock::time_point before = system_clock::now();
    SendProbeRequest(peer.Host());
    const system_clock::time_point after = system_clock::now();

    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string marker = "&t=";
    const std::size_t at = requests[0].find(marker);
    ASSERT_NE(at, std::string::npos) << requests[0];
    const std::string stamp = requests[0].substr(at + marker.size(), 14);
    // Fourteen digits of one width compare as text in the order of time.
    EXPECT_GE(stamp, FarZoneStamp(before));
    EXPECT_LE(stamp, FarZoneStamp(after));
}

}  // namespace
}  // namespace conversion
