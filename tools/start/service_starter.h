// Starts the rates service when nothing answers on its address yet, and
// waits until it answers. The steps that touch the system are behind
// ServiceLauncher, so the decisions can be tried without a process.
#pragma once

#include <string>

namespace start {

class ServiceLauncher {
  public:
    virtual ~ServiceLauncher() = default;
    // Whether the service answers on its address now.
    virtual bool Answers() = 0;
    // Starts the service without a window. Throws std::runtime_error when it
    // cannot (its program is missing, the system refuses).
    virtual void Launch() = 0;
    // Whether the service that Launch started still runs (one that ends at
    // once found the address taken, or another windowless service).
    virtual bool LaunchedStillRuns() = 0;
    // A short wait between two looks at the address.
    virtual void Pause() = 0;
};

enum class ServiceState {
    // Something answered before anything was started: nothing is started.
    AlreadyAnswering,
    // Started here, and it answers.
    Started,
    // Started here, but it ended before it answered.
    EndedEarly,
    // Started here, and still silent after all the looks.
    NotAnswering,
    // Nothing answered, and the service could not be started at all.
    NotStarted,
};

// Looks at the address at most `looks` times after starting the service.
ServiceState EnsureServiceAnswers(ServiceLauncher& launcher, int looks);

// For the starter's own messages.
std::string Describe(ServiceState state);

}  // namespace start
