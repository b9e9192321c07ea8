// The least a starter can cost: a GUI program that opens Vantelle.exe beside
// itself and ends, looking at nothing first. The start-up benchmark measures
// the window through it beside the window through vantelle-start.exe, so
// that the price of a second process, which any starter pays, shows apart
// from what vantelle-start.exe does of its own.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring program(MAX_PATH, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0 || length >= program.size()) {
        return 1;
    }
    program.resize(program.find_last_of(L'\\', length) + 1);
    program += L"Vantelle.exe";
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
