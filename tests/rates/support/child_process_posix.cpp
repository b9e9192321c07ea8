#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "tests/rates/support/child_process.h"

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

struct ChildProcess::Process {
    int pid = -1;
    int errorFd = -1;
    int outputFd = -1;
    bool reaped = false;
    int status = -1;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : process_(std::make_unique<Process>()) {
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
    const int failed =
        posix_spawn(&process_->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(error.write);
    close(output.write);
    process_->errorFd = error.read;
    process_->outputFd = output.read;
    if (failed != 0) {
        close(process_->errorFd);
        close(process_->outputFd);
        throw std::runtime_error("cannot start " + program);
    }
}

ChildProcess::~ChildProcess() {
    if (!process_->reaped) {
        kill(process_->pid, SIGKILL);
        waitpid(process_->pid, nullptr, 0);
    }
    close(process_->errorFd);
    close(process_->outputFd);
}

bool ChildProcess::ReadMoreError(std::chrono::milliseconds timeout) {
    pollfd poll_fd{process_->errorFd, POLLIN, 0};
    if (poll(&poll_fd, 1, static_cast<int>(timeout.count())) <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t got = read(process_->errorFd, buffer, sizeof buffer);
    if (got <= 0) {
        return false;
    }
    errorBuffer_.append(buffer, static_cast<size_t>(got));
    errorText_.append(buffer, static_cast<size_t>(got));
    return true;
}

bool ChildProcess::AskToReload() {
    if (process_->reaped) {
        return false;
    }
    return kill(process_->pid, SIGHUP) == 0;
}

bool ChildProcess::AskToStop(StopRequest request) {
    if (process_->reaped) {
        return false;
    }
    return kill(process_->pid, request == StopRequest::Interrupt ? SIGINT : SIGTERM) == 0;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!process_->reaped) {
        int status = 0;
        const pid_t done = waitpid(process_->pid, &status, WNOHANG);
        if (done == process_->pid) {
            process_->reaped = true;
            process_->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (NextErrorLine(std::chrono::milliseconds(1000))) {
    }
    return process_->status;
}

std::string ChildProcess::StandardOutput() {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(process_->outputFd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

}  // namespace rates::testing_support
