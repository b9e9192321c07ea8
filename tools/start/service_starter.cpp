#include "tools/start/service_starter.h"

#include <stdexcept>

namespace start {

ServiceState EnsureServiceAnswers(ServiceLauncher& launcher, int looks) {
    if (launcher.Answers()) {
        return ServiceState::AlreadyAnswering;
    }
    try {
        launcher.Launch();
    } catch (const std::runtime_error&) {
        return ServiceState::NotStarted;
    }
    for (int look = 0; look < looks; ++look) {
        if (launcher.Answers()) {
            return ServiceState::Started;
        }
        if (!launcher.LaunchedStillRuns()) {
            // It may have answered just before it ended; one more look tells.
            return launcher.Answers() ? ServiceState::Started : ServiceState::EndedEarly;
        }
        launcher.Pause();
    }
    return ServiceState::NotAnswering;
}

std::string Describe(ServiceState state) {
    switch (state) {
        case ServiceState::AlreadyAnswering:
            return "the rates service answers already";
        case ServiceState::Started:
            return "the rates service was started and answers";
        case ServiceState::EndedEarly:
            return "the rates service ended at once (see vantelle-rates.log)";
        case ServiceState::NotAnswering:
            return "the rates service was started but does not answer";
        case ServiceState::NotStarted:
            return "the rates service could not be started";
    }
    return "the rates service is in an unknown state";
}

}  // namespace start
