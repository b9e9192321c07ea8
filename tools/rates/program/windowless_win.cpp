#include <windows.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>

#include "platform/rtl/kernel_handle_win.h"
#include "tools/rates/program/windowless.h"

namespace rates {

namespace {

// Held by the running windowless service for its whole life: a second one
// sees it taken, and --stop waits for it to be let go.
constexpr wchar_t kRunningMutexName[] = L"Local\\VantelleRatesService";
// Set by --stop; the service watches it.
constexpr wchar_t kStopEventName[] = L"Local\\VantelleRatesStop";
constexpr wchar_t kSessionWindowClass[] = L"VantelleRatesSession";
// How long the end of a session waits for the service to finish its stop;
// the system gives a process some five seconds before it ends it.
constexpr DWORD kEndOfSessionWaitMs = 4000;

using Handle = rtl::KernelHandle;

std::runtime_error SystemError(const char* what) {
    return std::runtime_error(std::string(what) + " failed with error " +
                              std::to_string(GetLastError()));
}

// The running service's process, found through its session window, or
// none when that window cannot be found (the service is just starting).
Handle ServiceProcess() {
    const HWND session = FindWindowW(kSessionWindowClass, nullptr);
    DWORD processId = 0;
    if (session == nullptr || GetWindowThreadProcessId(session, &processId) == 0) {
        return Handle();
    }
    return Handle(OpenProcess(SYNCHRONIZE, FALSE, processId));
}

}  // namespace

void SendErrorsToFile(const std::filesystem::path& file) {
    if (_wfreopen(file.c_str(), L"a", stderr) == nullptr) {
        throw std::runtime_error("cannot open the log " + file.string());
    }
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

// A hidden top-level window on a thread of its own hears the end of the
// session (only top-level windows get WM_QUERYENDSESSION), and the same
// thread waits for the stop event.
struct WindowlessSession::Watcher {
    std::function<void()> onStop;
    Handle running;
    Handle stopEvent;
    Handle quitEvent{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Handle stoppedEvent{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool stopAsked = false;
    std::thread thread;

    explicit Watcher(std::function<void()> callback) : onStop(std::move(callback)) {
        if (quitEvent.Get() == nullptr || stoppedEvent.Get() == nullptr) {
            throw SystemError("CreateEvent");
        }
        HANDLE mutex = CreateMutexW(nullptr, FALSE, kRunningMutexName);
        if (mutex == nullptr) {
            throw SystemError("CreateMutex");
        }
        running.Reset(mutex);
        // Abandoned: the last one ended without letting go; it is ours now.
        const DWORD taken = WaitForSingleObject(mutex, 0);
        if (taken != WAIT_OBJECT_0 && taken != WAIT_ABANDONED) {
            throw std::runtime_error("another windowless vantelle-rates runs already");
        }
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kStopEventName);
        if (event == nullptr) {
            ReleaseMutex(mutex);
            throw SystemError("CreateEvent");
        }
        stopEvent.Reset(event);
        // A request meant for an earlier service may still be set.
        ResetEvent(event);
        thread = std::thread([this] { Watch(); });
    }

    ~Watcher() {
        SetEvent(quitEvent.Get());
        thread.join();
        ReleaseMutex(running.Get());
    }

    void RequestStop() {
        if (stopAsked) {
            return;
        }
        stopAsked = true;
        try {
            onStop();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vantelle-rates: stopping failed: %s\n", error.what());
        }
    }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
        auto* self = reinterpret_cast<Watcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        switch (message) {
            case WM_NCCREATE: {
                const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
                SetWindowLongPtrW(window, GWLP_USERDATA,
                                  reinterpret_cast<LONG_PTR>(create->lpCreateParams));
                return DefWindowProcW(window, message, wParam, lParam);
            }
            case WM_QUERYENDSESSION:
                return TRUE;
            case WM_ENDSESSION:
                if (wParam != FALSE && self != nullptr) {
                    // The process may be ended once this returns: the stop is
                    // finished first, within the system's patience.
                    self->RequestStop();
                    WaitForSingleObject(self->stoppedEvent.Get(), kEndOfSessionWaitMs);
                }
                return 0;
            case WM_CLOSE:
                // A polite request to end (as "taskkill" without /F sends).
                if (self != nullptr) {
                    self->RequestStop();
                }
                return 0;
            default:
                return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    void Watch() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kSessionWindowClass;
        RegisterClassW(&windowClass);
        const HWND window = CreateWindowExW(0, kSessionWindowClass, L"vantelle-rates", WS_POPUP, 0,
                                            0, 0, 0, nullptr, nullptr, instance, this);
        if (window == nullptr) {
            std::fprintf(stderr, "vantelle-rates: no window for the end of the session (%lu)\n",
                         GetLastError());
        }
        const HANDLE waited[] = {quitEvent.Get(), stopEvent.Get()};
        DWORD count = 2;
        while (true) {
            const DWORD woken =
                MsgWaitForMultipleObjects(count, waited, FALSE, INFINITE, QS_ALLINPUT);
            if (woken == WAIT_OBJECT_0) {
                break;
            }
            if (woken == WAIT_OBJECT_0 + 1) {
                RequestStop();
                // Only the end of the service is waited for now.
                count = 1;
                continue;
            }
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageW(&message);
            }
        }
        if (window != nullptr) {
            DestroyWindow(window);
        }
        UnregisterClassW(kSessionWindowClass, instance);
    }
};

WindowlessSession::WindowlessSession(std::function<void()> onStop)
    : watcher_(std::make_unique<Watcher>(std::move(onStop))) {}

WindowlessSession::~WindowlessSession() = default;

void WindowlessSession::Stopped() {
    SetEvent(watcher_->stoppedEvent.Get());
}

StopOutcome StopWindowlessService(std::chrono::milliseconds timeout) {
    const Handle running(OpenMutexW(SYNCHRONIZE, FALSE, kRunningMutexName));
    const Handle stop(OpenEventW(EVENT_MODIFY_STATE, FALSE, kStopEventName));
    if (running.Get() == nullptr || stop.Get() == nullptr) {
        return StopOutcome::NoneRunning;
    }
    // The service lets its mutex go before its process has ended, while it
    // still holds its log and its program file: whoever stops it to remove
    // or replace those (the installer, the uninstaller) waits for the
    // process as well.
    const Handle process = ServiceProcess();
    if (!SetEvent(stop.Get())) {
        throw SystemError("SetEvent");
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const DWORD waited = WaitForSingleObject(running.Get(), static_cast<DWORD>(timeout.count()));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        return StopOutcome::StillRunning;
    }
    ReleaseMutex(running.Get());
    if (process) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (WaitForSingleObject(process.Get(), left > 0 ? static_cast<DWORD>(left) : 0) !=
            WAIT_OBJECT_0) {
            return StopOutcome::StillRunning;
        }
    }
    return StopOutcome::Stopped;
}

}  // namespace rates
