// Peers that abuse the client: silence, a trickle, endless heads and bodies,
// sizes no one could hold, a reset halfway and plain garbage. Each exchange
// must end in a failure within the client's time limits, shortened here
// through its own settings, and with the heap held to what its limits allow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/indy/id_http.h"
#include "platform/indy/limits.h"
#include "tests/hostile/allocation_meter.h"
#include "tests/support/loopback_peer.h"

namespace hostile_tests {
namespace {

using std::chrono::milliseconds;
using testing_support::Close;
using testing_support::Hang;
using testing_support::PeerScript;
using testing_support::Repeat;
using testing_support::Reset;
using testing_support::Send;

constexpr std::uint64_t kEndless = 1'000'000'000;
constexpr std::size_t kMiB = 1024 * 1024;
// What an exchange may hold when it fails inside its head: the header slots
// and a few reads, far below a megabyte.
constexpr std::size_t kHeadBound = 1 * kMiB;
// When it fails inside its body: the body's buffer during its last growth,
// old and new, which std::string's doubling can take to some three times the
// limit, and a few reads.
constexpr std::size_t kBodyBound = 3 * indy::kMaxBodyBytes + 1 * kMiB;
// How far past its limit a failure may come: scheduling on a loaded machine
// or under Wine, never a second wait.
constexpr milliseconds kLateness{2000};
// How far before it: the waits count whole milliseconds, cut off.
constexpr milliseconds kEarliness{50};

const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunkedHead = kOk + "Transfer-Encoding: chunked\r\n\r\n";

struct Limits {
    milliseconds readTimeout{1000};
    milliseconds replyTimeout{10'000};
};

struct Ending {
    bool failed = false;
    bool timedOut = false;  // by ReadTimeout or ReplyTimeout
    milliseconds took{0};
    std::size_t heapGrowth = 0;
};

// One Get against a peer that plays `script`; the peer and its script exist
// before the meter starts, so only the client's bytes (and the few the peer
// receives the request into) are counted.
Ending Exchange(const PeerScript& script, Limits limits = {}) {
    testing_support::LoopbackPeer peer({script});
    const std::u16string url = u"http://" + peer.Host() + u"/microservice/currency?amount=1";
    Ending ending;
    const auto start = std::chrono::steady_clock::now();
    {
        AllocationMeter meter;
        try {
            indy::TIdHTTP http;
            http.ReadTimeout = limits.readTimeout;
            http.ReplyTimeout = limits.replyTimeout;
            http.Get(url);
        } catch (const indy::EIdReadTimeout&) {
            ending.failed = true;
            ending.timedOut = true;
        } catch (const indy::EIdException&) {
            ending.failed = true;
        }
        ending.heapGrowth = meter.PeakGrowth();
    }
    ending.took =
        std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    return ending;
}

// Bytes that look like nothing, the same on every run.
std::string Garbage(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

struct HostileCase {
    const char* name;
    PeerScript script;
    std::size_t heapBound;
};

// Each case must end at a limit of its size, whatever the speed of the
// machine: the time-outs only guard against a hang, far beyond what the
// exchange needs (16 MiB through the sanitizers on a machine loaded with
// other tests takes seconds), and ending by one of them fails the case.
void ExpectBoundedFailures(const std::vector<HostileCase>& cases) {
    const Limits guard{milliseconds(10'000), milliseconds(60'000)};
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ending ending = Exchange(c.script, guard);
        EXPECT_TRUE(ending.failed);
        EXPECT_FALSE(ending.timedOut)
            << "ended by a time-out after " << ending.took.count() << " ms, not by its limit";
        EXPECT_LE(ending.heapGrowth, c.heapBound);
    }
}

TEST(HostilePeer, SilentPeerFailsAtTheReadTimeout) {
    const Limits limits{milliseconds(300), milliseconds(10'000)};
    const Ending ending = Exchange({Hang()}, limits);
    EXPECT_TRUE(ending.failed);
    EXPECT_GE(ending.took + kEarliness, limits.readTimeout);
    EXPECT_LT(ending.took, limits.readTimeout + kLateness);
    EXPECT_LE(ending.heapGrowth, kHeadBound);
}

TEST(HostilePeer, TrickleNeverSilentLongEnoughFailsAtTheReplyTimeout) {
    // One byte a second: each comes well within the read time-out, so only
    // the limit on the whole reply ends the exchange.
    PeerScript trickle;
    const std::string reply = kOk + "Content-Length: 100\r\n\r\n" + std::string(100, 'x');
    for (const char byte : reply) {
        trickle.push_back(Send(std::string(1, byte)));
        trickle.push_back(testing_support::Pause(milliseconds(1000)));
    }
    const Limits limits{milliseconds(2000), milliseconds(3500)};
    const Ending ending = Exchange(trickle, limits);
    EXPECT_TRUE(ending.failed);
    EXPECT_GE(ending.took + kEarliness, limits.replyTimeout);
    EXPECT_LT(ending.took, limits.replyTimeout + kLateness);
    EXPECT_LE(ending.heapGrowth, kHeadBound);
}

TEST(HostilePeer, EndlessHeadsFailAtTheirLimits) {
    const std::string longLine(64 * 1024, 'h');
    ExpectBoundedFailures({
        {"endless header block", {Send(kOk), Repeat("X-Endless: yes\r\n", kEndless)}, kHeadBound},
        {"endless header line",
         {Send(kOk + "X-Endless: "), Repeat(longLine, kEndless)},
         kHeadBound},
        {"endless status line", {Send("HTTP/1.1 200 "), Repeat(longLine, kEndless)}, kHeadBound},
        {"endless interim replies",
         {Repeat("HTTP/1.1 100 Continue\r\nX: y\r\n\r\n", kEndless)},
         kHeadBound},
        {"endless trailers",
         {Send(kChunkedHead + "1\r\nx\r\n0\r\n"), Repeat("X-Trailer: t\r\n", kEndless)},
         kHeadBound},
    });
}

TEST(HostilePeer, EndlessAndOversizedBodiesFailAtTheBodyLimit) {
    const std::string chunk(64 * 1024, 'c');
    const std::string block(64 * 1024, 'b');
    ExpectBoundedFailures({
        {"endless chunked body",
         {Send(kChunkedHead), Repeat("10000\r\n" + chunk + "\r\n", kEndless)},
         kBodyBound},
        {"body until close far over the limit",
         {Send(kOk + "\r\n"), Repeat(block, 64 * kMiB / block.size()), Close()},
         kBodyBound},
        {"multipart body without its delimiter",
         {Send(kOk + "Content-Type: multipart/mixed; boundary=b\r\n\r\n"), Repeat(block, kEndless)},
         kBodyBound},
        {"length of a gigabyte announced and sent",
         {Send(kOk + "Content-Length: 1073741824\r\n\r\n"), Repeat(block, kEndless)},
         kHeadBound},
        {"chunk size FFFFFFFFFFFFFFFF",
         {Send(kChunkedHead + "FFFFFFFFFFFFFFFF\r\n"), Repeat(block, kEndless)},
         kHeadBound},
    });
}

TEST(HostilePeer, ResetInTheMiddleOfABodyFailsAtOnce) {
    const std::string half(512 * 1024, 'r');
    const Ending ending = Exchange({Send(kOk + "Content-Length: 1048576\r\n\r\n" + half), Reset()});
    EXPECT_TRUE(ending.failed);
    EXPECT_LT(ending.took, kLateness);
    EXPECT_LE(ending.heapGrowth, 2 * half.size() + kHeadBound);
}

TEST(HostilePeer, BinaryGarbageFails) {
    ExpectBoundedFailures({
        {"garbage for a reply", {Repeat(Garbage(64 * 1024, 1), kEndless)}, kBodyBound},
        {"garbage after a status line",
         {Send(kOk), Repeat(Garbage(64 * 1024, 2), kEndless)},
         kBodyBound},
        {"garbage after a whole head",
         {Send(kOk + "\r\n"), Repeat(Garbage(64 * 1024, 3), kEndless)},
         kBodyBound},
        {"garbage chunks",
         {Send(kChunkedHead), Repeat(Garbage(64 * 1024, 4), kEndless)},
         kBodyBound},
    });
}

}  // namespace
}  // namespace hostile_tests
