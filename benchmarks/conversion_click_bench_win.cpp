// The window's cost per conversion, side by side with the yardstick: each
// program named on the command line is launched in turn, and its "兑换"
// button is clicked from this process (BM_CLICK) CLICKS times in a row. Each
// click is timed until the program has handled it and painted what it
// changed (RedrawWindow with RDW_UPDATENOW asks its windows to paint their
// invalid parts at once). Both programs ask this process's conversion peer
// on loopback, at the build's ConversionServiceHost, which answers every
// request with the same reply. The programs take turns, ROUNDS times, so
// that both see the same state of Wine and of the machine. Prints the
// median time of a click of each and the ratio of the first to the second.
//
//   conversion_click_bench.exe ROUNDS CLICKS SUBJECT.exe YARDSTICK.exe
#include <winsock2.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/rtl/kernel_handle_win.h"
#include "settings.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr DWORD kPatienceMs = 60'000;
constexpr double kTarget = 1.2;

constexpr char kReplyBody[] =
    R"({"errNum":0,"errMsg":"success","retData":{"date":"2015-04-22","time":"16:00:00",)"
    R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.1613,)"
    R"("convertedamount":16.13}})";

std::string Reply() {
    const std::string body = kReplyBody;
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The port of the build's conversion host, "127.0.0.1:PORT".
unsigned short ServicePort() {
    const std::u16string_view host = ConversionServiceHost;
    const size_t colon = host.rfind(u':');
    unsigned port = 80;
    if (colon != std::u16string_view::npos) {
        port = 0;
        for (char16_t digit : host.substr(colon + 1)) {
            port = port * 10 + static_cast<unsigned>(digit - u'0');
        }
    }
    return static_cast<unsigned short>(port);
}

// Answers every connection on loopback with the same reply, then closes it.
class ConversionPeer {
  public:
    explicit ConversionPeer(unsigned short port) : reply_(Reply()) {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ready_ =
            listener_ != INVALID_SOCKET &&
            bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 16) == 0;
        if (ready_) {
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~ConversionPeer() {
        stopping_ = true;
        closesocket(listener_);
        if (thread_.joinable()) {
            thread_.join();
        }
        WSACleanup();
    }
    ConversionPeer(const ConversionPeer&) = delete;
    ConversionPeer& operator=(const ConversionPeer&) = delete;

    bool Ready() const { return ready_; }
    long Answered() const { return answered_; }

  private:
    void Serve() {
        while (!stopping_) {
            const SOCKET connection = accept(listener_, nullptr, nullptr);
            if (connection == INVALID_SOCKET) {
                continue;
            }
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    break;
                }
                request.append(buffer, static_cast<size_t>(got));
            }
            if (request.find("\r\n\r\n") != std::string::npos) {
                send(connection, reply_.data(), static_cast<int>(reply_.size()), 0);
                ++answered_;
            }
            shutdown(connection, SD_SEND);
            closesocket(connection);
        }
    }

    const std::string reply_;
    SOCKET listener_ = INVALID_SOCKET;
    bool ready_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<long> answered_{0};
    std::thread thread_;
};

using Handle = rtl::KernelHandle;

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

BOOL CALLBACK FindConvertButton(HWND window, LPARAM parameter) {
    wchar_t text[16] = {};
    GetWindowTextW(window, text, 16);
    if (std::wstring_view(text) == L"兑换") {
        *reinterpret_cast<HWND*>(parameter) = window;
        return FALSE;
    }
    return TRUE;
}

// The clicks of one launch, each in microseconds; empty when the program
// could not be driven.
std::vector<double> ClickThrough(const std::wstring& program, int clicks,
                                 const ConversionPeer& peer) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        return {};
    }
    const Handle processHandle(process.hProcess);
    const Handle threadHandle(process.hThread);
    WaitForInputIdle(process.hProcess, kPatienceMs);
    Search search{process.dwProcessId, nullptr};
    HWND button = nullptr;
    const auto start = Clock::now();
    while (button == nullptr && Clock::now() - start < std::chrono::milliseconds(kPatienceMs)) {
        if (search.found == nullptr) {
            EnumWindows(FindShownWindow, reinterpret_cast<LPARAM>(&search));
        }
        if (search.found != nullptr) {
            EnumChildWindows(search.found, FindConvertButton, reinterpret_cast<LPARAM>(&button));
        }
        if (button == nullptr) {
            Sleep(1);
        }
    }
    std::vector<double> times;
    if (button != nullptr) {
        const long before = peer.Answered();
        for (int i = 0; i < clicks; ++i) {
            const auto clicked = Clock::now();
            SendMessageW(button, BM_CLICK, 0, 0);
            RedrawWindow(search.found, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - clicked).count());
        }
        if (peer.Answered() - before != clicks) {
            std::fprintf(stderr, "%ls asked %ld times for %d clicks\n", program.c_str(),
                         peer.Answered() - before, clicks);
            times.clear();
        }
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, kPatienceMs) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        return {};
    }
    return times;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: conversion_click_bench ROUNDS CLICKS SUBJECT.exe YARDSTICK.exe\n");
        return 2;
    }
    const int rounds = std::max(1, _wtoi(argv[1]));
    const int clicks = std::max(1, _wtoi(argv[2]));
    const ConversionPeer peer(ServicePort());
    if (!peer.Ready()) {
        std::fprintf(stderr, "the conversion peer cannot listen on port %u\n", ServicePort());
        return 1;
    }
    std::vector<double> times[2];
    for (int round = 0; round < rounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const std::vector<double> launch = ClickThrough(argv[3 + which], clicks, peer);
            if (launch.empty()) {
                std::fprintf(stderr, "clicking through %ls failed\n", argv[3 + which]);
                return 1;
            }
            times[which].insert(times[which].end(), launch.begin(), launch.end());
        }
    }
    const double subject = Median(times[0]);
    const double yardstick = Median(times[1]);
    std::printf("one conversion by a click from another process, median of %d rounds of %d:\n",
                rounds, clicks);
    std::printf("  %ls: %.0f us\n", argv[3], subject);
    std::printf("  %ls: %.0f us\n", argv[4], yardstick);
    std::printf("ratio  Conversion  window/yardstick = %.2f (target <= %.2f: %s)\n",
                subject / yardstick, kTarget, subject / yardstick <= kTarget ? "met" : "missed");
    return 0;
}
