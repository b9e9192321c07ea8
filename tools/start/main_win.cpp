// vantelle-start: starts the rates service without a window when nothing
// answers on the window's service address yet, then opens the window.
// With --service it only sees to the service (the logon entry and the
// installer start it so). A GUI program: it never shows a console.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/rtl/kernel_handle_win.h"
#include "settings.h"
#include "tools/rates/program/program_directory.h"
#include "tools/start/health_probe.h"
#include "tools/start/service_starter.h"

namespace {

// Some 20 s in all for the service to read its rates and answer.
constexpr int kLooks = 200;
constexpr std::chrono::milliseconds kPause{100};
constexpr std::chrono::milliseconds kProbeTimeout{2000};

using Handle = rtl::KernelHandle;

// The system folder: a working directory that never keeps an installation
// folder from being removed.
std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// Starts `program` with `arguments` (already quoted where they need it).
Handle StartProgram(const std::filesystem::path& program, const std::wstring& arguments,
                    DWORD flags) {
    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const std::wstring folder = SystemFolder();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags,
                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        throw std::runtime_error("cannot start " + program.filename().string() + " (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    CloseHandle(info.hThread);
    return Handle(info.hProcess);
}

class WindowlessLauncher : public start::ServiceLauncher {
  public:
    explicit WindowlessLauncher(std::filesystem::path program) : program_(std::move(program)) {}

    bool Answers() override {
        return start::ServiceAnswersAt(ConversionServiceHost, kProbeTimeout);
    }

    void Launch() override {
        // CREATE_NO_WINDOW: a console the service's stop handling can use,
        // never shown; a process group of its own keeps the starter's Ctrl+C
        // away from it.
        const std::u16string host(ConversionServiceHost);
        process_ = StartProgram(program_,
                                L"--windowless --listen " + std::wstring(host.begin(), host.end()),
                                CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP);
    }

    bool LaunchedStillRuns() override {
        return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
    }

    void Pause() override { Sleep(static_cast<DWORD>(kPause.count())); }

  private:
    std::filesystem::path program_;
    Handle process_;
};

// The message box is the window system's, loaded only when there is
// something to tell: linked into the starter, the window system's libraries
// would be loaded and set up at every start, which under Wine costs more
// than all else the starter does when the service answers.
void Tell(const std::string& text) {
    using MessageBoxFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
    const HMODULE user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    const auto messageBox =
        user32 != nullptr ? reinterpret_cast<MessageBoxFunction>(
                                reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")))
                          : nullptr;
    if (messageBox != nullptr) {
        const std::wstring wide(text.begin(), text.end());
        messageBox(nullptr, wide.c_str(), L"Vantelle", MB_OK | MB_ICONWARNING);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The runtime's own split of the command line (__wargv), so that no
    // shell library is loaded for it.
    bool serviceOnly = false;
    for (int i = 1; i < __argc; ++i) {
        if (std::wstring_view(__wargv[i]) == L"--service") {
            serviceOnly = true;
        } else {
            Tell("usage: vantelle-start [--service]");
            return 2;
        }
    }
    try {
        const std::filesystem::path folder = rates::ProgramDirectory();
        WindowlessLauncher launcher(folder / L"vantelle-rates.exe");
        const start::ServiceState state = start::EnsureServiceAnswers(launcher, kLooks);
        const bool answers =
            state == start::ServiceState::AlreadyAnswering || state == start::ServiceState::Started;
        if (serviceOnly) {
            return answers ? 0 : 1;
        }
        // The window opens either way, also when the service could not be
        // started: its conversions then fail without a word, as they do
        // whenever the service is away.
        StartProgram(folder / L"Vantelle.exe", L"", 0);
        return answers ? 0 : 1;
    } catch (const std::exception& error) {
        if (!serviceOnly) {
            Tell(error.what());
        }
        return 1;
    }
}
