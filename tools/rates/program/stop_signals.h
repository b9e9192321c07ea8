// Calls back once the process is asked to end: SIGINT or SIGTERM on POSIX
// systems, Ctrl+C, Ctrl+Break or closing the console on Windows; and on
// POSIX systems, at SIGHUP, asks for the rates to be read again. The
// callbacks run on a thread of their own, never inside a signal handler.
#pragma once

#include <functional>
#include <memory>

namespace rates {

class StopSignals {
  public:
    // Make it before any other thread is started, so that the signals reach
    // this watcher only.
    // `onReload` may be empty; Windows has no such request.
    explicit StopSignals(std::function<void()> onStop, std::function<void()> onReload = {});
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct Watcher;
    std::unique_ptr<Watcher> watcher_;
};

}  // namespace rates
