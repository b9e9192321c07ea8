#include <cstdio>
#include <stdexcept>

#include "tools/rates/program/windowless.h"

namespace rates {

void SendErrorsToFile(const std::filesystem::path& file) {
    if (std::freopen(file.c_str(), "a", stderr) == nullptr) {
        throw std::runtime_error("cannot open the log " + file.string());
    }
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

// A POSIX session has no console to lose: SIGTERM (StopSignals) is its stop
// request and the end of a session alike, so nothing more is watched here.
struct WindowlessSession::Watcher {};

WindowlessSession::WindowlessSession(std::function<void()>) {}

WindowlessSession::~WindowlessSession() = default;

void WindowlessSession::Stopped() {}

StopOutcome StopWindowlessService(std::chrono::milliseconds) {
    throw std::runtime_error("--stop is for Windows; elsewhere send the service SIGTERM");
}

}  // namespace rates
