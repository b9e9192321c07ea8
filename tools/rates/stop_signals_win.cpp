#include <windows.h>

#include <mutex>
#include <system_error>

#include "tools/rates/stop_signals.h"

namespace rates {

namespace {

// The console calls its handlers on a thread of its own, with no context
// argument; one watcher at a time is all a process needs.
std::mutex watcherMutex;
std::function<void()>* currentStop = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT: {
            const std::lock_guard lock(watcherMutex);
            if (currentStop != nullptr) {
                (*currentStop)();
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

struct StopSignals::Watcher {
    std::function<void()> onStop;

    explicit Watcher(std::function<void()> callback) : onStop(std::move(callback)) {
        const std::lock_guard lock(watcherMutex);
        if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "SetConsoleCtrlHandler");
        }
        currentStop = &onStop;
    }

    ~Watcher() {
        SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
        const std::lock_guard lock(watcherMutex);
        currentStop = nullptr;
    }
};

StopSignals::StopSignals(std::function<void()> onStop)
    : watcher_(std::make_unique<Watcher>(std::move(onStop))) {}

StopSignals::~StopSignals() = default;

}  // namespace rates
