#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/rtl/kernel_handle_win.h"
#include "tests/rates/support/child_process.h"

namespace rates::testing_support {

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

// One argument quoted so that the C runtime takes it apart again as it was.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

using Handle = rtl::KernelHandle;

// Reads a pipe to its end on a thread of its own, so that waits on it can
// be bounded.
class PipeReader {
  public:
    explicit PipeReader(HANDLE pipe) : pipe_(pipe), thread_([this] { Read(); }) {}
    ~PipeReader() { thread_.join(); }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Moves what has come into `into`; false once the pipe has ended and
    // all of it was taken, or when nothing came within `timeout`.
    bool Take(std::string& into, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, timeout, [this] { return !data_.empty() || ended_; });
        if (data_.empty()) {
            return false;
        }
        into += data_;
        data_.clear();
        return true;
    }

  private:
    void Read() {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(pipe_.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
            {
                const std::lock_guard lock(mutex_);
                data_.append(buffer, got);
            }
            arrived_.notify_all();
        }
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        arrived_.notify_all();
    }

    Handle pipe_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string data_;
    bool ended_ = false;
    std::thread thread_;
};

// A pipe whose writing end the child inherits.
void MakePipe(Handle& read, Handle& write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherit, 0)) {
        throw std::runtime_error("CreatePipe");
    }
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    read.Reset(reading);
    write.Reset(writing);
}

}  // namespace

struct ChildProcess::Process {
    Handle process;
    DWORD id = 0;
    std::unique_ptr<PipeReader> error;
    std::unique_ptr<PipeReader> output;
    bool ended = false;
    int status = -1;
};

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : process_(std::make_unique<Process>()) {
    Handle errorRead;
    Handle errorWrite;
    Handle outputRead;
    Handle outputWrite;
    MakePipe(errorRead, errorWrite);
    MakePipe(outputRead, outputWrite);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const Handle nothing(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr));

    std::wstring path = Wide(program);
    for (wchar_t& c : path) {
        c = c == L'/' ? L'\\' : c;
    }
    std::wstring commandLine = Quoted(path);
    for (const std::string& argument : arguments) {
        commandLine += L" " + Quoted(Wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nothing.Get();
    startup.hStdOutput = outputWrite.Get();
    startup.hStdError = errorWrite.Get();
    PROCESS_INFORMATION info{};
    // A console of its own, which AskToStop attaches to in order to send the
    // keyboard's stop events to it.
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &info)) {
        throw std::runtime_error("cannot start " + program);
    }
    CloseHandle(info.hThread);
    process_->process.Reset(info.hProcess);
    process_->id = info.dwProcessId;
    errorWrite.Reset();
    outputWrite.Reset();
    process_->error = std::make_unique<PipeReader>(errorRead.Release());
    process_->output = std::make_unique<PipeReader>(outputRead.Release());
}

ChildProcess::~ChildProcess() {
    if (!process_->ended) {
        TerminateProcess(process_->process.Get(), 1);
        WaitForSingleObject(process_->process.Get(), INFINITE);
    }
}

bool ChildProcess::ReadMoreError(std::chrono::milliseconds timeout) {
    std::string more;
    if (!process_->error->Take(more, timeout)) {
        return false;
    }
    errorBuffer_ += more;
    errorText_ += more;
    return true;
}

bool ChildProcess::AskToStop(StopRequest request) {
    if (process_->ended) {
        return false;
    }
    // The events go to every process of a console: this one joins the
    // child's for the moment, and leaves Ctrl+C to the child (this process
    // ignores it from now on).
    FreeConsole();
    if (!AttachConsole(process_->id)) {
        return false;
    }
    SetConsoleCtrlHandler(nullptr, TRUE);
    const bool sent =
        GenerateConsoleCtrlEvent(
            request == StopRequest::Interrupt ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0) != 0;
    FreeConsole();
    return sent;
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (!process_->ended) {
        if (WaitForSingleObject(process_->process.Get(), static_cast<DWORD>(timeout.count())) !=
            WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        GetExitCodeProcess(process_->process.Get(), &code);
        process_->ended = true;
        process_->status = static_cast<int>(code);
    }
    while (NextErrorLine(std::chrono::milliseconds(1000))) {
    }
    return process_->status;
}

std::string ChildProcess::StandardOutput() {
    std::string text;
    while (process_->output->Take(text, std::chrono::milliseconds(1000))) {
    }
    return text;
}

}  // namespace rates::testing_support
