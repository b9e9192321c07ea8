// Test support: a program of the build run as a child, with its standard
// error read line by line and its standard output collected.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rates::testing_support {

class ChildProcess {
  public:
    // Starts `program` with `arguments`. Throws std::runtime_error when it cannot.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    // Kills the child if it still runs, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of standard error, or nothing once it has closed or
    // `timeout` has passed.
    std::optional<std::string> NextErrorLine(std::chrono::milliseconds timeout);
    // Reads standard error up to the first line that contains `text`.
    std::optional<std::string> WaitForErrorLine(const std::string& text,
                                                std::chrono::milliseconds timeout);
    void Signal(int signal_number);
    // The exit status once the child has ended within `timeout`; -1 when it
    // did not, or was ended by a signal.
    int Wait(std::chrono::milliseconds timeout);
    // Everything the child wrote to standard output (read after it ended).
    std::string StandardOutput();
    // Everything read from standard error so far, and the rest once it ended.
    const std::string& ErrorText() const { return errorText_; }

  private:
    int pid_ = -1;
    int errorFd_ = -1;
    int outputFd_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string errorBuffer_;
    std::string errorText_;
};

}  // namespace rates::testing_support
