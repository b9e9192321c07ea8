// The service run without a console, as the starter runs it at logon: its
// log goes to a file in the data directory, one such service runs per user,
// and it ends on a stop request (`vantelle-rates --stop`, from the
// installer and the uninstaller) and at the end of the user's session.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace rates {

// A log past this size is kept as vantelle-rates.old.log (replacing an
// older one) when the service starts, so the two never hold much more.
inline constexpr std::uintmax_t kMaxLogBytes = 4 * 1024 * 1024;

// vantelle-rates.log in `dataDirectory`, which is made when missing; a log
// that has grown past kMaxLogBytes is moved aside first.
std::filesystem::path PrepareLogFile(const std::filesystem::path& dataDirectory);

// Standard error from now on appends to `file`, unbuffered. Throws
// std::runtime_error when the file cannot be opened.
void SendErrorsToFile(const std::filesystem::path& file);

// While it lives, this process is the user's windowless service. Throws
// std::runtime_error when another one runs already. `onStop` runs (once, on
// a thread of its own) on a stop request or when the session ends.
class WindowlessSession {
  public:
    explicit WindowlessSession(std::function<void()> onStop);
    ~WindowlessSession();
    WindowlessSession(const WindowlessSession&) = delete;
    WindowlessSession& operator=(const WindowlessSession&) = delete;

    // The service has stopped and its log is written: the end of the
    // session may now go on.
    void Stopped();

  private:
    struct Watcher;
    std::unique_ptr<Watcher> watcher_;
};

enum class StopOutcome { NoneRunning, Stopped, StillRunning };

// Asks the user's windowless service to end and waits for it for at most
// `timeout`. Throws std::runtime_error where the system offers no such request.
StopOutcome StopWindowlessService(std::chrono::milliseconds timeout);

}  // namespace rates
