#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "tools/rates/program/stop_signals.h"

namespace rates {

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

struct StopSignals::Watcher {
    std::function<void()> onStop;
    std::function<void()> onReload;
    sigset_t previous{};
    std::atomic<bool> closing{false};
    std::thread thread;

    Watcher(std::function<void()> stop, std::function<void()> reload)
        : onStop(std::move(stop)), onReload(std::move(reload)) {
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
            if (signal_number == SIGHUP) {
                if (onReload) {
                    onReload();
                }
                continue;
            }
            onStop();
        }
    }
};

StopSignals::StopSignals(std::function<void()> onStop, std::function<void()> onReload)
    : watcher_(std::make_unique<Watcher>(std::move(onStop), std::move(onReload))) {}

StopSignals::~StopSignals() = default;

}  // namespace rates
