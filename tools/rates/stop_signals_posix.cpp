#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "tools/rates/stop_signals.h"

namespace rates {

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

struct StopSignals::Watcher {
    std::function<void()> onStop;
    sigset_t previous{};
    std::atomic<bool> closing{false};
    std::thread thread;

    explicit Watcher(std::function<void()> callback) : onStop(std::move(callback)) {
        // A peer that hangs up mid-reply must cost a write error, not the process.
        signal(SIGPIPE, SIG_IGN);
        const sigset_t set = StopSet();
        if (const int error = pthread_sigmask(SIG_BLOCK, &set, &previous); error != 0) {
            throw std::system_error(error, std::generic_category(), "pthread_sigmask");
        }
        thread = std::thread([this] { Watch(); });
    }

    ~Watcher() {
        closing = true;
        pthread_kill(thread.native_handle(), SIGTERM);
        thread.join();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }

    void Watch() {
        const sigset_t set = StopSet();
        while (true) {
            int signal_number = 0;
            if (sigwait(&set, &signal_number) != 0) {
                continue;
            }
            if (closing) {
                return;
            }
            onStop();
        }
    }
};

StopSignals::StopSignals(std::function<void()> onStop)
    : watcher_(std::make_unique<Watcher>(std::move(onStop))) {}

StopSignals::~StopSignals() = default;

}  // namespace rates
