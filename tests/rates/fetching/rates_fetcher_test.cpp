// The system's fetcher against a scripted peer on loopback: each reply
// mapped to its outcome, the validators sent, the bound on the body, a
// cancel, and the redirects of a source: at most five of them are followed,
// and only to http:// or https:// addresses. (A hop from https:// down to http:// is refused as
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

// Each reply mapped to its outcome, with the validators sent as asked: a
// value that would break the request's head is never sent.
TEST(RatesFetcherTest, SendsTheValidatorsAndMapsEachReply) {
    const std::string file =
        "HTTP/1.1 200 OK\r\nETag: \"e1\"\r\n"
        "Last-Modified: Thu, 28 May 2026 14:00:00 GMT\r\nContent-Length: " +
        std::to_string(kFile.size()) + "\r\nConnection: close\r\n\r\n" + kFile;
    struct Case {
        const char* name;
        std::string reply;
        FetchValidators validators;
        std::size_t maxBytes;
        FetchOutcome outcome;
        std::string problem;
        // In the request's head; "" for nothing to look for.
        std::string sent;
        std::string neverSent;
    };
    const Case cases[] = {
        {"a 304 for the validators sent",
         "HTTP/1.1 304 Not Modified\r\nETag: \"e1\"\r\nConnection: close\r\n\r\n",
         {"\"e1\"", "Thu, 28 May 2026 14:00:00 GMT"},
         kMaxDownloadBytes,
         FetchOutcome::NotModified,
         "",
         "If-None-Match: \"e1\"\r\nIf-Modified-Since: Thu, 28 May 2026 14:00:00 GMT\r\n",
         ""},
        {"a 200 with validators of its own",
         file,
         {},
         kMaxDownloadBytes,
         FetchOutcome::Fetched,
         "",
         "",
         "If-"},
        {"a validator that would add a line",
         file,
         {"\"e1\"\r\nX-Injected: 1", ""},
         kMaxDownloadBytes,
         FetchOutcome::Fetched,
         "",
         "",
         "X-Injected"},
        {"another status",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
         {},
         kMaxDownloadBytes,
         FetchOutcome::Failed,
         "HTTP status 404",
         "",
         ""},
        {"a body beyond the bound",
         file,
         {},
         kFile.size() - 1,
         FetchOutcome::Failed,
         "larger than " + std::to_string(kFile.size() - 1) + " bytes",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer({{testing_support::Send(c.reply)}});
        FetchRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/daily?x=1";
        request.validators = c.validators;
        request.maxBytes = c.maxBytes;
        const std::atomic<bool> cancelled{false};
        const FetchResult result = MakeRatesFetcher()->Fetch(request, cancelled);
        EXPECT_EQ(result.outcome, c.outcome) << result.problem;
        EXPECT_EQ(result.problem, c.problem);
        const std::vector<std::string> requests = peer.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_TRUE(requests.front().starts_with("GET /daily?x=1 HTTP/1.1\r\n"))
            << requests.front();
        EXPECT_NE(requests.front().find(c.sent), std::string::npos) << requests.front();
        if (!c.neverSent.empty()) {
            EXPECT_EQ(requests.front().find(c.neverSent), std::string::npos) << requests.front();
        }
        if (c.outcome == FetchOutcome::Fetched) {
            EXPECT_EQ(result.body, kFile);
            EXPECT_EQ(result.validators.etag, "\"e1\"");
            EXPECT_EQ(result.validators.lastModified, "Thu, 28 May 2026 14:00:00 GMT");
        } else {
            EXPECT_TRUE(result.body.empty());
        }
    }
}

// A source's own header lines go with its request; one that would add a
// line of its own is never sent.
TEST(RatesFetcherTest, SendsTheSourcesHeaderLines) {
    LoopbackPeer peer({{testing_support::Send(
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kFile.size()) +
        "\r\nConnection: close\r\n\r\n" + kFile)}});
    FetchRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/daily";
    request.headers = {"Accept: application/vnd.test.v1+json", "X-Source: a\r\nX-Injected: 1"};
    const std::atomic<bool> cancelled{false};
    const FetchResult result = MakeRatesFetcher()->Fetch(request, cancelled);
    EXPECT_EQ(result.outcome, FetchOutcome::Fetched) << result.problem;
    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests.front().find("\r\nAccept: application/vnd.test.v1+json\r\n"),
              std::string::npos)
        << requests.front();
    EXPECT_EQ(requests.front().find("X-Injected"), std::string::npos) << requests.front();
}

TEST(RatesFetcherTest, RefusesOtherAddressesAndGivesUpOnceCancelled) {
    const std::atomic<bool> going{false};
    for (const char* url : {"ftp://127.0.0.1/eurofxref-daily.xml", ""}) {
        FetchRequest request;
        request.url = url;
        const FetchResult result = MakeRatesFetcher()->Fetch(request, going);
        EXPECT_EQ(result.outcome, FetchOutcome::Failed) << url;
        EXPECT_FALSE(result.problem.empty()) << url;
    }
    // A peer that never answers: the fetch gives up before it would wait.
    LoopbackPeer peer({{testing_support::Hang()}});
    FetchRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(peer.Port()) + "/daily";
    const std::atomic<bool> cancelled{true};
    const FetchResult result = MakeRatesFetcher()->Fetch(request, cancelled);
    EXPECT_EQ(result.outcome, FetchOutcome::Failed);
    EXPECT_EQ(result.problem, "given up: the service stops");
    EXPECT_TRUE(result.body.empty());
}

}  // namespace
}  // namespace rates
