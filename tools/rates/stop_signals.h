// Calls back once the process is asked to end: SIGINT or SIGTERM on POSIX
// systems, Ctrl+C, Ctrl+Break or closing the console on Windows. The callback
// runs on a thread of its own, never inside a signal handler.
#pragma once

#include <functional>
#include <memory>

namespace rates {

class StopSignals {
  public:
    // Make it before any other thread is started, so that the signals reach
    // this watcher only.
    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct Watcher;
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace rates
