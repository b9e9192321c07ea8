#include <windows.h>

#include <mutex>
#include <system_error>

#include "tools/rates/program/stop_signals.h"

namespace rates {

namespace {

// The console calls its handlers on a thread of its own, with no context
// argument; one watcher at a time is all a process needs.
std::mutex watcherMutex;
std::function<void()>* currentStop = nullptr;

void RequestStop() {
    const std::lock_guard lock(watcherMutex);
    if (currentStop != nullptr) {
        (*currentStop)();
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            RequestStop();
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            RequestStop();
            // The system ends the process as soon as this handler returns;
            // the main thread ends it itself once it has finished its clean
            // stop (the system's own time limit still holds).
            Sleep(INFINITE);
            return TRUE;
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

StopSignals::StopSignals(std::function<void()> onStop, std::function<void()> /*onReload*/)
    : watcher_(std::make_unique<Watcher>(std::move(onStop))) {}

StopSignals::~StopSignals() = default;

}  // namespace rates
