// Drives an installed Vantelle from outside, as a user would, for the
// install round trip (round_trip.sh):
//   convert PROGRAM [ARGUMENT]  start PROGRAM (Vantelle.exe, or the starter
//                               that opens it), wait for the main window,
//                               press its convert button once, wait for a
//                               result in the results area, close the window
//   open PROGRAM                start PROGRAM and wait for the main window,
//                               which is left open
//   opens PROGRAM               start PROGRAM, wait for the main window and
//                               close it
//   shortcut LINK               print the target, the arguments and the icon
//                               of the shell link LINK, a line each
//   end-session                 tell the windowless rates service's hidden
//                               window that the session ends, as logoff does
//   absent IMAGE                whether no process of that image name runs
// Exit status 0 when it went as expected, 1 otherwise (standard error says why).
#include <windows.h>
// Declared over the types of windows.h.
#include <objbase.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "version.h"

namespace {

constexpr std::chrono::seconds kWindowWait{60};
constexpr std::chrono::seconds kResultWait{30};
constexpr std::chrono::milliseconds kLookInterval{50};

bool Fail(const char* what) {
    std::fprintf(stderr, "installed_window_check: %s\n", what);
    return false;
}

// Looks again and again until `found` says yes or `limit` has passed.
template <typename Look>
bool WaitFor(std::chrono::seconds limit, Look found) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!found()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLookInterval);
    }
    return true;
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT is copied across processes by the system.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return {};
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 5000, &copied);
    text.resize(copied);
    return text;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, 64);
    return std::wstring(name, name + length);
}

bool SameClass(const std::wstring& a, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

struct MainWindow {
    HWND window = nullptr;
    HWND convertButton = nullptr;
    HWND resultsArea = nullptr;
};

BOOL CALLBACK NoteChild(HWND child, LPARAM context) {
    auto* found = reinterpret_cast<MainWindow*>(context);
    const std::wstring className = ClassOf(child);
    if (SameClass(className, L"BUTTON") && TextOf(child) == L"兑换") {
        found->convertButton = child;
    } else if (SameClass(className, L"VantelleTextArea") &&
               (GetWindowLongPtrW(child, GWL_STYLE) & ES_MULTILINE) != 0) {
        found->resultsArea = child;
    }
    return TRUE;
}

BOOL CALLBACK NoteMainWindow(HWND window, LPARAM context) {
    const std::wstring expected =
        L"Vantelle" +
        std::wstring(VantelleVersion,
                     VantelleVersion + std::char_traits<char16_t>::length(VantelleVersion));
    if (IsWindowVisible(window) && TextOf(window) == expected) {
        reinterpret_cast<MainWindow*>(context)->window = window;
        return FALSE;
    }
    return TRUE;
}

MainWindow FindMainWindow() {
    MainWindow found;
    EnumWindows(NoteMainWindow, reinterpret_cast<LPARAM>(&found));
    if (found.window != nullptr) {
        EnumChildWindows(found.window, NoteChild, reinterpret_cast<LPARAM>(&found));
    }
    return found;
}

bool Start(const std::wstring& program, const std::wstring& argument) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!argument.empty()) {
        commandLine += L" " + argument;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        return Fail("cannot start the program");
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

// Starts the program and waits for the main window it opens.
bool Open(const std::wstring& program, const std::wstring& argument, MainWindow& main) {
    if (!Start(program, argument)) {
        return false;
    }
    return WaitFor(kWindowWait,
                   [&main] {
                       main = FindMainWindow();
                       return main.convertButton != nullptr && main.resultsArea != nullptr;
                   }) ||
           Fail("no main window with a convert button and a results area came");
}

bool Close(const MainWindow& main) {
    PostMessageW(main.window, WM_CLOSE, 0, 0);
    return WaitFor(kWindowWait, [&main] { return IsWindow(main.window) == FALSE; });
}

bool OpenAndClose(const std::wstring& program) {
    MainWindow main;
    if (!Open(program, L"", main)) {
        return false;
    }
    return Close(main) || Fail("the window did not close");
}

// The shell's link object, CLSID_ShellLink, spelt out here: a static link
// could resolve the library's name of it to something else than the GUID.
constexpr CLSID kShellLinkClass = {
    0x00021401, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool ShowShortcut(const std::wstring& link) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        return Fail("no COM");
    }
    bool shown = false;
    IShellLinkW* shellLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(IShellLinkW), reinterpret_cast<void**>(&shellLink)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(shellLink->QueryInterface(__uuidof(IPersistFile),
                                                reinterpret_cast<void**>(&file)))) {
            wchar_t target[MAX_PATH] = {};
            wchar_t arguments[1024] = {};
            wchar_t icon[MAX_PATH] = {};
            int iconIndex = 0;
            if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
                SUCCEEDED(shellLink->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
                SUCCEEDED(shellLink->GetArguments(arguments, 1024)) &&
                SUCCEEDED(shellLink->GetIconLocation(icon, MAX_PATH, &iconIndex))) {
                std::printf("target: %s\narguments: %s\nicon: %s,%d\n", Utf8(target).c_str(),
                            Utf8(arguments).c_str(), Utf8(icon).c_str(), iconIndex);
                shown = true;
            }
            file->Release();
        }
        shellLink->Release();
    }
    CoUninitialize();
    return shown || Fail("the shortcut cannot be read");
}

bool ConvertOnce(const std::wstring& program, const std::wstring& argument) {
    MainWindow main;
    if (!Open(program, argument, main)) {
        return false;
    }
    if (!TextOf(main.resultsArea).empty()) {
        return Fail("the results area is not empty before the conversion");
    }
    // The window asks the service while it handles the click; the message
    // returns once the result is shown.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(main.convertButton, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG,
                        static_cast<UINT>(std::chrono::milliseconds(kResultWait).count()),
                        &ignored);
    std::wstring result;
    const bool converted = WaitFor(kResultWait, [&] {
        result = TextOf(main.resultsArea);
        return result.find(L"-----") != std::wstring::npos;
    });
    std::fprintf(stderr, "results area: %s\n", Utf8(result).c_str());
    const bool hasDigits = result.find_first_of(L"0123456789") != std::wstring::npos;
    const bool closed = Close(main);
    if (!converted || !hasDigits) {
        return Fail("the convert button gave no result");
    }
    return closed || Fail("the window did not close");
}

bool EndSession() {
    const HWND session = FindWindowW(L"VantelleRatesSession", nullptr);
    if (session == nullptr) {
        return Fail("the service has no window for the end of the session");
    }
    DWORD_PTR mayEnd = FALSE;
    if (!SendMessageTimeoutW(session, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                             5000, &mayEnd) ||
        mayEnd == FALSE) {
        return Fail("the service would not let the session end");
    }
    // Returns once the service has finished its stop (or given up waiting).
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(session, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                             10000, &ignored)) {
        return Fail("the service did not answer the end of the session");
    }
    return true;
}

bool Absent(const std::wstring& image) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return Fail("no process list");
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool running = false;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !running;
         more = Process32NextW(snapshot, &entry)) {
        running = CompareStringOrdinal(entry.szExeFile, -1, image.c_str(), -1, TRUE) == CSTR_EQUAL;
    }
    CloseHandle(snapshot);
    return !running || Fail("the process still runs");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"convert" && (argc == 3 || argc == 4)) {
        return ConvertOnce(argv[2], argc == 4 ? argv[3] : L"") ? 0 : 1;
    }
    if (command == L"open" && argc == 3) {
        MainWindow main;
        return Open(argv[2], L"", main) ? 0 : 1;
    }
    if (command == L"opens" && argc == 3) {
        return OpenAndClose(argv[2]) ? 0 : 1;
    }
    if (command == L"shortcut" && argc == 3) {
        return ShowShortcut(argv[2]) ? 0 : 1;
    }
    if (command == L"end-session" && argc == 2) {
        return EndSession() ? 0 : 1;
    }
    if (command == L"absent" && argc == 3) {
        return Absent(argv[2]) ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: installed_window_check convert PROGRAM [ARGUMENT] | open PROGRAM |\n"
                 "                              opens PROGRAM | shortcut LINK | end-session |\n"
                 "                              absent IMAGE\n");
    return 2;
}
