// Test support: a program of the build run as a child, with its standard
// error read line by line and its standard output collected.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rates::testing_support {

// How a user asks a console program to end. POSIX: SIGINT and SIGTERM.
// Windows: Ctrl+C and Ctrl+Break in the child's console.
enum class StopRequest { Interrupt, Terminate };

// For test names: "Interrupt", "Terminate".
void PrintTo(StopRequest request, std::ostream* out);

class ChildProcess {
  public:
    // Starts `program` with `arguments`. Throws std::runtime_error when it cannot.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    // Kills the child if it still runs, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard error (without its line end), or nothing
    // once it has closed or `timeout` has passed.
    std::optional<std::string> NextErrorLine(std::chrono::milliseconds timeout);
    // Reads standard error up to the first line that contains `text`.
    std::optional<std::string> WaitForErrorLine(const std::string& text,
                                                std::chrono::milliseconds timeout);
    // False when the request could not be delivered.
    bool AskToStop(StopRequest request);
#ifndef _WIN32
    // SIGHUP; false when it could not be delivered.
    bool AskToReload();
#endif
    // The exit status once the child has ended within `timeout`; -1 when it
    // did not, or was ended by a signal.
    int Wait(std::chrono::milliseconds timeout);
    // Everything the child wrote to standard output (read after it ended).
    std::string StandardOutput();
    // Everything read from standard error so far, and the rest once it ended.
    const std::string& ErrorText() const {
        return errorText_;
    }

  private:
    // Appends what comes next on standard error to errorBuffer_ and
    // errorText_; false once it has closed or `timeout` has passed.
    bool ReadMoreError(std::chrono::milliseconds timeout);

    struct Process;
    std::unique_ptr<Process> process_;
    std::string errorBuffer_;
    std::string errorText_;
};

}  // namespace rates::testing_support
