// The starter's look at an address counts the rates service only.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/rates/support/loopback_server.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/refusing_port.h"
#include "tools/start/health_probe.h"

namespace start {
namespace {

// Each probe waits at most two seconds, so a peer that stays silent cannot stall the test for
// long.
constexpr std::chrono::milliseconds kTimeout{2000};

TEST(HealthProbe, TheRatesServiceAnswers) {
    rates::testing_support::LoopbackServer server(rates::testing_support::ShippedBook());
    EXPECT_TRUE(ServiceAnswersAt(server.Host(), kTimeout));
}

TEST(HealthProbe, APeerThatIsNotTheServiceDoesNotCount) {
    struct Case {
        const char* name;
        std::string reply;
    };
    // Each peer accepts the connection; a valid HTTP 200 reply, a 404, a non-HTTP banner and an
    // immediate close all must still not count as the service.
    for (const Case& c : {
             Case{"another page", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
             Case{"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nok"},
             Case{"no HTTP", "SSH-2.0-OpenSSH\r\n"},
             Case{"closes at once", ""},
         }) {
        testing_support::LoopbackPeer peer(c.reply);
        EXPECT_FALSE(ServiceAnswersAt(peer.Host(), kTimeout)) << c.name;
    }
}

TEST(HealthProbe, NothingListeningDoesNotCount) {
    // The port stays bound but not listening, so the probe's connection is refused instead of
    // reaching another program.
    const testing_support::RefusingPort nobody;
    EXPECT_FALSE(ServiceAnswersAt(nobody.Host(), kTimeout));
}

}  // namespace
}  // namespace start
