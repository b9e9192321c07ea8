#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "tests/rates/child_process.h"

extern char** environ;

namespace rates::testing_support {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("pipe");
        }
        // Only the child's dup2'd copies may outlive the spawn.
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        fcntl(fds[1], F_SETFD, FD_CLOEXEC);
        read = fds[0];
        write = fds[1];
    }
};

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    Pipe error;
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, error.write, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    std::vector<std::string> argv_storage{program};
    argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : argv_storage) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(error.write);
    close(output.write);
    errorFd_ = error.read;
    outputFd_ = output.read;
    if (failed != 0) {
        close(errorFd_);
        close(outputFd_);
        throw std::runtime_error("cannot start " + program);
    }
}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(errorFd_);
    close(outputFd_);
}

std::optional<std::string> ChildProcess::NextErrorLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const size_t newline = errorBuffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = errorBuffer_.substr(0, newline);
            errorBuffer_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd poll_fd{errorFd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&poll_fd, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[4096];
        const ssize_t got = read(errorFd_, buffer, sizeof buffer);
        if (got <= 0) {
            return std::nullopt;
        }
        errorBuffer_.append(buffer, static_cast<size_t>(got));
        errorText_.append(buffer, static_cast<size_t>(got));
    }
}

std::optional<std::string> ChildProcess::WaitForErrorLine(const std::string& text,
                                                          std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        std::optional<std::string> line = NextErrorLine(left);
        if (!line || line->find(text) != std::string::npos) {
            return line;
        }
    }
}

void ChildProcess::Signal(int signal_number) {
    if (!reaped_) {
        kill(pid_, signal_number);
    }
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (NextErrorLine(std::chrono::milliseconds(1000))) {
    }
    return status_;
}

std::string ChildProcess::StandardOutput() {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(outputFd_, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

}  // namespace rates::testing_support
