// Start-up side by side: each program named on the command line is launched,
// waited for until its first window is shown, the program waits for input
// and every part of the window is painted (its start-up), asked to close, and waited for until it
// has ended (the whole run). The programs take turns, so that both see the
// same state of Wine. Prints the median times of each, its peak working set
// at its first painted window, and the ratios of the first to the second.
//
// The window may belong to a process that the launched one starts (the
// starter, which opens Vantelle.exe): then that process's start-up counts
// from the starter's launch, and its working set is the one read.
//
//   startup_bench.exe ROUNDS SUBJECT.exe BASELINE.exe [STARTUP_TARGET [WORKING_SET_TARGET]]
//
// The targets are bounds of the ratios (1.2 and 1.1 unless given); "-" judges
// that figure against none.
#include <windows.h>
// Declared over the types of windows.h.
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/kernel_handle_win.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr DWORD kPatienceMs = 60'000;

using Handle = rtl::KernelHandle;

constexpr double kDefaultStartupTarget = 1.2;
constexpr double kDefaultWorkingSetTarget = 1.1;

struct Launch {
    double startupMs = 0;
    double wholeMs = 0;
    SIZE_T peakWorkingSet = 0;
    bool ok = false;
};

// The shown top-level window of the launched process or of a process it
// started. The parent of each process seen with such a window is looked up
// once.
class WindowSearch {
  public:
    explicit WindowSearch(DWORD launched) : launched_(launched) {}

    // The window, and the id of its process, once there is one.
    bool Look() {
        EnumWindows(NoteWindow, reinterpret_cast<LPARAM>(this));
        return window_ != nullptr;
    }
    HWND Window() const { return window_; }
    DWORD ProcessId() const { return processId_; }

  private:
    static BOOL CALLBACK NoteWindow(HWND window, LPARAM parameter) {
        auto* search = reinterpret_cast<WindowSearch*>(parameter);
        if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) {
            return TRUE;
        }
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == search->launched_ || search->ParentOf(owner) == search->launched_) {
            search->window_ = window;
            search->processId_ = owner;
            return FALSE;
        }
        return TRUE;
    }

    DWORD ParentOf(DWORD process) {
        const auto known = parents_.find(process);
        if (known != parents_.end()) {
            return known->second;
        }
        DWORD parent = 0;
        const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = snapshot ? Process32FirstW(snapshot.Get(), &entry) : FALSE; more;
             more = Process32NextW(snapshot.Get(), &entry)) {
            if (entry.th32ProcessID == process) {
                parent = entry.th32ParentProcessID;
                break;
            }
        }
        parents_[process] = parent;
        return parent;
    }

    DWORD launched_;
    HWND window_ = nullptr;
    DWORD processId_ = 0;
    std::map<DWORD, DWORD> parents_;
};

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Launch Run(const std::wstring& program) {
    Launch launch;
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const auto start = Clock::now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return launch;
    }
    const Handle launched(process.hProcess);
    const Handle threadHandle(process.hThread);
    WindowSearch search(process.dwProcessId);
    while (!search.Look() && Clock::now() - start < std::chrono::milliseconds(kPatienceMs)) {
        Sleep(1);
    }
    if (search.Window() == nullptr) {
        return launch;
    }
    Handle opened;
    HANDLE windowProcess = launched.Get();
    if (search.ProcessId() != process.dwProcessId) {
        opened.Reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                                 search.ProcessId()));
        if (!opened) {
            return launch;
        }
        windowProcess = opened.Get();
    }
    // Idle for input after its first messages, and every part of the window
    // painted: a program may be idle once before its window shows (Wine sets
    // the mark whenever the thread looks at an empty queue), and paint in its
    // loop after that. RDW_UPDATENOW without RDW_INVALIDATE has it paint
    // what it has not painted yet before the call returns, and nothing else.
    WaitForInputIdle(windowProcess, kPatienceMs);
    RedrawWindow(search.Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    launch.startupMs = MillisecondsSince(start);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(windowProcess, &counters, sizeof counters)) {
        launch.peakWorkingSet = counters.PeakWorkingSetSize;
    }
    PostMessageW(search.Window(), WM_CLOSE, 0, 0);
    const HANDLE ends[] = {windowProcess, launched.Get()};
    if (WaitForMultipleObjects(windowProcess == launched.Get() ? 1 : 2, ends, TRUE, kPatienceMs) !=
        WAIT_OBJECT_0) {
        return launch;
    }
    launch.wholeMs = MillisecondsSince(start);
    launch.ok = true;
    return launch;
}

// A target from the command line: a ratio, or "-" for none.
std::optional<double> TargetArgument(int argc, wchar_t** argv, int index, double fallback) {
    if (index >= argc) {
        return fallback;
    }
    if (std::wstring(argv[index]) == L"-") {
        return std::nullopt;
    }
    return _wtof(argv[index]);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "usage: startup_bench ROUNDS SUBJECT.exe BASELINE.exe "
                     "[STARTUP_TARGET|- [WORKING_SET_TARGET|-]]\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
    const std::optional<double> startupTarget =
        TargetArgument(argc, argv, 4, kDefaultStartupTarget);
    const std::optional<double> workingSetTarget =
        TargetArgument(argc, argv, 5, kDefaultWorkingSetTarget);
    std::vector<double> startups[2];
    std::vector<double> wholes[2];
    SIZE_T peaks[2] = {0, 0};
    // One launch of each first, not counted: it loads what Wine keeps for later.
    for (int warm = 0; warm < 2; ++warm) {
        Run(argv[2 + warm]);
    }
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const Launch launch = Run(argv[2 + which]);
            if (!launch.ok) {
                std::fprintf(stderr, "launch of %ls failed\n", argv[2 + which]);
                return 1;
            }
            startups[which].push_back(launch.startupMs);
            wholes[which].push_back(launch.wholeMs);
            peaks[which] = std::max(peaks[which], launch.peakWorkingSet);
        }
    }
    std::printf("start-up to the first painted window, and the whole run, median of %d:\n", rounds);
    for (int which = 0; which < 2; ++which) {
        std::printf("  %ls: start-up %.1f ms, whole run %.1f ms, peak working set %.1f MiB\n",
                    argv[2 + which], Median(startups[which]), Median(wholes[which]),
                    static_cast<double>(peaks[which]) / (1024.0 * 1024.0));
    }
    const double startup = Median(startups[0]) / Median(startups[1]);
    const double whole = Median(wholes[0]) / Median(wholes[1]);
    const double workingSet = static_cast<double>(peaks[0]) / static_cast<double>(peaks[1]);
    const auto report = [](const char* name, double ratio, std::optional<double> target) {
        if (target) {
            std::printf("ratio  %-11s subject/baseline = %.2f (target <= %.2f: %s)\n", name, ratio,
                        *target, ratio <= *target ? "met" : "missed");
        } else {
            std::printf("ratio  %-11s subject/baseline = %.2f\n", name, ratio);
        }
    };
    report("Startup", startup, startupTarget);
    report("WorkingSet", workingSet, workingSetTarget);
    std::printf("       whole run   subject/baseline = %.2f\n", whole);
    return 0;
}
