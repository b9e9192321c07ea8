/*
 * Implements the scripted loopback peer. The constructor binds a listener on a loopback port the
 * system chooses and starts one thread running Run, which lasts until the destructor sets
 * stopping_ and joins it. Run accepts connections one at a time and appends a Record for each
 * under mutex_, then hands the socket to Serve, which stores the request head and plays that
 * connection's script step by step through Play. records_ and settled_ are shared with the test's
 * thread under mutex_, and settledChanged_ wakes Requests and ClientClosed once every scripted
 * connection has settled. Every blocking call is bounded by kSlice, so stopping_ is seen within
 * about 20 ms.
 */
#include "tests/support/loopback_peer.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace testing_support {

namespace {

// How long any wait of the peer lasts before it looks whether it should end.
constexpr std::chrono::milliseconds kSlice{20};
// How long Requests() waits for the scripts.
constexpr std::chrono::seconds kSettleWait{10};
// A request head longer than this is recorded as far as it came.
constexpr std::size_t kMaxRequestBytes = 1024 * 1024;

// Sets only the kind; each builder below fills in just the fields its kind reads, and the rest
// keep their defaults.
PeerStep Step(PeerStep::Kind kind) {
    PeerStep step;
    step.kind = kind;
    return step;
}

}  // namespace

PeerStep Send(std::string bytes) {
    PeerStep step = Step(PeerStep::Kind::Send);
    step.bytes = std::move(bytes);
    return step;
}

// A count of 0 sends nothing, and the step still succeeds.
PeerStep Repeat(std::string bytes, std::uint64_t times) {
    PeerStep step = Step(PeerStep::Kind::Repeat);
    step.bytes = std::move(bytes);
    step.times = times;
    return step;
}

PeerStep Pause(std::chrono::milliseconds duration) {
    PeerStep step = Step(PeerStep::Kind::Pause);
    step.duration = duration;
    return step;
}

PeerStep Close() {
    return Step(PeerStep::Kind::Close);
}
PeerStep Reset() {
    return Step(PeerStep::Kind::Reset);
}
PeerStep Hang() {
    return Step(PeerStep::Kind::Hang);
}

PeerStep AwaitClientClose(std::chrono::milliseconds duration) {
    PeerStep step = Step(PeerStep::Kind::AwaitClientClose);
    step.duration = duration;
    return step;
}

// Members start in declaration order, and thread_ is declared last, so listener_, port_ and
// scripts_ are ready before Run first reads them.
LoopbackPeer::LoopbackPeer(std::vector<PeerScript> connections)
    : listener_(indy::ListenOnLoopback()),
      port_(listener_.LocalPort()),
      scripts_(std::move(connections)),
      thread_([this] { Run(); }) {}

// The single reply becomes a one-connection script: Send, then Close.
LoopbackPeer::LoopbackPeer(std::string reply)
    : LoopbackPeer(std::vector<PeerScript>{{Send(std::move(reply)), Close()}}) {}

// Setting stopping_ ends every wait within one slice, so join returns even during a Hang or a long
// Pause.
LoopbackPeer::~LoopbackPeer() {
    stopping_ = true;
    thread_.join();
}

std::u16string LoopbackPeer::Host() const {
    const std::string port = std::to_string(port_);
    return u"127.0.0.1:" + std::u16string(port.begin(), port.end());
}

// Waits first so the peer thread has stored each scripted request. Connections beyond the scripts
// are not waited for, so their request may still be empty.
std::vector<std::string> LoopbackPeer::Requests() {
    WaitUntilSettled();
    std::lock_guard lock(mutex_);
    std::vector<std::string> requests;
    for (const Record& record : records_) {
        requests.push_back(record.request);
    }
    return requests;
}

std::vector<bool> LoopbackPeer::ClientClosed() {
    WaitUntilSettled();
    std::lock_guard lock(mutex_);
    std::vector<bool> closed;
    for (const Record& record : records_) {
        closed.push_back(record.clientClosed);
    }
    return closed;
}

// Does not wait: it counts connections accepted so far, unscripted ones included.
std::size_t LoopbackPeer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

void LoopbackPeer::Run() {
    while (!stopping_) {
        try {
            indy::TcpSocket connection = listener_.Accept(kSlice);
            // A socket that is not open means no connection was taken in this slice; going round
            // again rechecks stopping_.
            if (!connection.IsOpen()) {
                continue;
            }
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                // The record is made before serving, so its index is the connection's place in
                // arrival order and picks that connection's script.
                records_.emplace_back();
                index = records_.size() - 1;
            }
            Serve(connection, index);
        } catch (const std::exception&) {
            // A connection that failed under the script ends; the peer goes on.
        }
    }
}

void LoopbackPeer::Serve(indy::TcpSocket& connection, std::size_t index) {
    // Unscripted connections only have their request read and are never marked settled, so
    // settled_ can reach at most scripts_.size(), the count WaitUntilSettled waits for.
    const bool scripted = index < scripts_.size();
    try {
        std::string request = ReadRequestHead(connection);
        {
            std::lock_guard lock(mutex_);
            records_[index].request = std::move(request);
        }
        if (scripted) {
            for (const PeerStep& step : scripts_[index]) {
                if (!Play(connection, step, index)) {
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        // The client went away in the middle of the script.
    }
    // A script that threw or stopped early is still marked settled, so Requests does not sit out
    // kSettleWait; after a Hang this second mark is ignored.
    if (scripted) {
        MarkSettled(index);
    }
}

bool LoopbackPeer::Play(indy::TcpSocket& connection, const PeerStep& step, std::size_t index) {
    switch (step.kind) {
        case PeerStep::Kind::Send:
            return SendBytes(connection, step.bytes);
        case PeerStep::Kind::Repeat:
            for (std::uint64_t i = 0; i < step.times; ++i) {
                if (!SendBytes(connection, step.bytes)) {
                    return false;
                }
            }
            return true;
        // False once the peer is ending, which drops the rest of the script.
        case PeerStep::Kind::Pause:
            Wait(step.duration);
            return !stopping_;
        case PeerStep::Kind::Close:
            connection.Close();
            return false;
        case PeerStep::Kind::Reset:
            connection.Abort();
            return false;
        // Settles before it waits, since a Hang never finishes by itself and Requests must not
        // block on it; the socket stays open and silent until the destructor.
        case PeerStep::Kind::Hang:
            MarkSettled(index);
            while (!stopping_) {
                std::this_thread::sleep_for(kSlice);
            }
            return false;
        // A client that has closed ends the script, since nothing more can be sent; a client still
        // open lets the script go on.
        case PeerStep::Kind::AwaitClientClose: {
            const bool closed = WaitForClientClose(connection, step.duration);
            std::lock_guard lock(mutex_);
            records_[index].clientClosed = closed;
            return !closed;
        }
    }
    return false;
}

// Reads 4096-byte chunks until a blank line appears, the peer stops, the client closes, or 1 MiB
// is reached. Bytes after the blank line that came in the same chunk stay in the result.
std::string LoopbackPeer::ReadRequestHead(indy::TcpSocket& connection) {
    std::string request;
    char buffer[4096];
    while (!stopping_ && request.size() < kMaxRequestBytes &&
           request.find("\r\n\r\n") == std::string::npos) {
        if (!connection.WaitReadable(kSlice)) {
            continue;
        }
        const std::size_t got = connection.Receive(buffer, sizeof buffer, kSlice);
        // Zero bytes means the client closed; the partial head is kept as its record.
        if (got == 0) {
            break;
        }
        request.append(buffer, got);
    }
    return request;
}

// SendSome returns how much it took, which may be only part of the view; stopping_ is checked
// again before each further piece.
bool LoopbackPeer::SendBytes(indy::TcpSocket& connection, std::string_view bytes) {
    while (!bytes.empty()) {
        if (stopping_) {
            return false;
        }
        bytes.remove_prefix(connection.SendSome(bytes, kSlice));
    }
    return true;
}

// Each sleep is the shorter of one slice and the time left, so the wait neither overshoots its end
// nor misses stopping_ by more than a slice.
void LoopbackPeer::Wait(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kSlice, end - std::chrono::steady_clock::now()));
    }
}

// Data the client sends meanwhile is read and dropped; only a zero-byte read or a thrown receive
// counts as a close, and running out of time or stopping gives false.
bool LoopbackPeer::WaitForClientClose(indy::TcpSocket& connection,
                                      std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    char buffer[4096];
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
        if (!connection.WaitReadable(kSlice)) {
            continue;
        }
        try {
            if (connection.Receive(buffer, sizeof buffer, kSlice) == 0) {
                return true;
            }
        } catch (const std::exception&) {
            return true;  // a reset is a close too
        }
    }
    return false;
}

// The flag keeps settled_ from counting a connection twice when Hang and then Serve both mark it.
void LoopbackPeer::MarkSettled(std::size_t index) {
    std::lock_guard lock(mutex_);
    if (records_[index].settled) {
        return;
    }
    records_[index].settled = true;
    ++settled_;
    settledChanged_.notify_all();
}

// Gives up after kSettleWait even if scripts still run; with no scripts it returns at once.
void LoopbackPeer::WaitUntilSettled() {
    std::unique_lock lock(mutex_);
    settledChanged_.wait_for(lock, kSettleWait, [this] { return settled_ >= scripts_.size(); });
}

}  // namespace testing_support
