// Start-up side by side: each program named on the command line is launched,
// waited for until its first window is shown and painted and the program
// waits for input (its start-up), asked to close, and waited for until it
// has ended (the whole run). The programs take turns, so that both see the
// same state of Wine. Prints the median times of each, its peak working set
// at its first painted window, and the ratios of the first to the second.
//
//   startup_bench.exe ROUNDS SUBJECT.exe BASELINE.exe
#include <windows.h>
// Declared over the types of windows.h.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/kernel_handle_win.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr DWORD kPatienceMs = 60'000;

using Handle = rtl::KernelHandle;

constexpr double kStartupTarget = 1.05;
constexpr double kWorkingSetTarget = 1.10;

struct Launch {
    double startupMs = 0;
    double wholeMs = 0;
    SIZE_T peakWorkingSet = 0;
    bool ok = false;
};

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindShownWindow(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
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
    const Handle processHandle(process.hProcess);
    const Handle threadHandle(process.hThread);
    // Idle for input after its first messages: the window is created, shown
    // and painted.
    WaitForInputIdle(process.hProcess, kPatienceMs);
    Search search{process.dwProcessId, nullptr};
    while (search.found == nullptr &&
           Clock::now() - start < std::chrono::milliseconds(kPatienceMs)) {
        EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            Sleep(1);
        }
    }
    if (search.found == nullptr) {
        return launch;
    }
    launch.startupMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters)) {
        launch.peakWorkingSet = counters.PeakWorkingSetSize;
    }
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) {
        return launch;
    }
    launch.wholeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    launch.ok = true;
    return launch;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: startup_bench ROUNDS SUBJECT.exe BASELINE.exe\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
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
    const auto verdict = [](double ratio, double target) {
        return ratio <= target ? "met" : "missed";
    };
    std::printf("ratio  Startup     subject/baseline = %.2f (target <= %.2f: %s)\n", startup,
                kStartupTarget, verdict(startup, kStartupTarget));
    std::printf("ratio  WorkingSet  subject/baseline = %.2f (target <= %.2f: %s)\n", workingSet,
                kWorkingSetTarget, verdict(workingSet, kWorkingSetTarget));
    std::printf("       whole run   subject/baseline = %.2f\n", whole);
    return 0;
}
