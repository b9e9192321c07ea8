// The system's fetcher and the redirects of a source, against a scripted
// peer on loopback: at most five of them are followed, and only to http://
// or https:// addresses. (A hop from https:// down to http:// is refused as
// well; without TLS on loopback, that is not tried here.)
#include "tools/rates/fetching/rates_fetcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/support/loopback_peer.h"

namespace rates {
namespace {

using testing_support::LoopbackPeer;
using testing_support::PeerScript;

const std::string kFile = "Date,USD,\n2026-02-20,1.1767,\n";

std::string Redirect(const std::string& location) {
    return "HTTP/1.1 302 Found\r\nLocation: " + location +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

std::string Fetched() {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kFile.size()) +
           "\r\nConnection: close\r\n\r\n" + kFile;
}

std::string HopTarget(std::size_t hop) {
    return "/hop/" + std::to_string(hop);
}

// `hops` redirects, each to the next path of the same peer, then the file.
std::vector<PeerScript> Hops(std::size_t hops) {
    std::vector<PeerScript> connections;
    for (std::size_t hop = 1; hop <= hops; ++hop) {
        connections.push_back({testing_support::Send(Redirect(HopTarget(hop)))});
    }
    connections.push_back({testing_support::Send(Fetched())});
    return connections;
}

FetchResult FetchFrom(const LoopbackPeer& peer) {
    FetchRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(peer.Port()) + HopTarget(0);
    request.connectTime = std::chrono::seconds(5);
    request.totalTime = std::chrono::seconds(30);
    const std::atomic<bool> cancelled{false};
    return MakeRatesFetcher()->Fetch(request, cancelled);
}

TEST(RatesFetcherTest, FollowsAtMostFiveRedirects) {
    struct Case {
        std::size_t hops;
        bool taken;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{5, true}, Case{6, false}}) {
        LoopbackPeer peer(Hops(c.hops));
        const FetchResult result = FetchFrom(peer);
        if (!c.taken) {
            EXPECT_EQ(result.outcome, FetchOutcome::Failed) << c.hops;
            EXPECT_FALSE(result.problem.empty()) << c.hops;
            // The file behind the sixth redirect is never asked for.
            EXPECT_EQ(peer.ConnectionCount(), c.hops) << c.hops;
            continue;
        }
        EXPECT_EQ(result.outcome, FetchOutcome::Fetched) << c.hops << ": " << result.problem;
        EXPECT_EQ(result.body, kFile) << c.hops;
        const std::vector<std::string> requests = peer.Requests();
        ASSERT_EQ(requests.size(), c.hops + 1);
        for (std::size_t hop = 0; hop <= c.hops; ++hop) {
            EXPECT_TRUE(requests[hop].starts_with("GET " + HopTarget(hop) + " HTTP/1.1\r\n"))
                << requests[hop];
        }
    }
}

TEST(RatesFetcherTest, RefusesARedirectToAnotherScheme) {
    for (const char* location :
         {"ftp://127.0.0.1/eurofxref-daily.xml", "file:///etc/passwd", "gopher://127.0.0.1/",
          "dict://127.0.0.1/", "telnet://127.0.0.1/"}) {
        LoopbackPeer peer({{testing_support::Send(Redirect(location))}});
        const FetchResult result = FetchFrom(peer);
        EXPECT_EQ(result.outcome, FetchOutcome::Failed) << location;
        EXPECT_TRUE(result.body.empty()) << location;
#ifndef _WIN32
        // Each hop is looked at before it is asked: nothing more is asked.
        // (WinHTTP, as Wine has it, asks the same server for the address
        // taken as a path, over http; the reply is refused all the same.)
        EXPECT_EQ(peer.Requests().size(), 1u) << location;
#endif
    }
}

}  // namespace
}  // namespace rates
