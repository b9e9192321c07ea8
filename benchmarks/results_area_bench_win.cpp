// The results area under load: the main window, in the style the program
// starts with, shows the same outcome again and again, as its convert
// command does after each reply (the date, the result text, then the
// separator), and each addition is timed with the window's own messages
// handled, painting included. The figure is the time of the 10,000th
// addition over that of the 100th: near 1 when an addition costs the same
// whatever the area already holds.
#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "conversion/conversion_query.h"
#include "platform/vcl/application.h"
#include "platform/vcl/style_manager.h"
#include "ui/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kAdditions = 10'000 + 32;
// Each figure is the median over this many additions from the one named on,
// so that a single stray pause of the system does not make it.
constexpr int kWindow = 32;
constexpr double kTarget = 1.2;

void HandlePendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double MedianMicroseconds(const std::vector<double>& times, int first) {
    std::vector<double> window(times.begin() + (first - 1), times.begin() + (first - 1 + kWindow));
    std::nth_element(window.begin(), window.begin() + kWindow / 2, window.end());
    return window[kWindow / 2];
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    vcl::InitializePlatformModules();
    vcl::TStyleManager::TrySetStyle(u"Amethyst Kamri", false);
    TForm1 form;
    Form1 = &form;
    form.Show();
    HandlePendingMessages();

    const std::u16string result = u"100人民币 可兑换16.13美元 \r\n汇率 0.1613";
    std::vector<double> times;
    times.reserve(kAdditions);
    for (int i = 0; i < kAdditions; ++i) {
        const auto start = Clock::now();
        form.StatusBar1->Panels(0).SetText(u"数据参考时间:2015-04-22");
        form.Memo1->Lines.Add(result);
        form.Memo1->Lines.Add(conversion::kResultSeparator);
        HandlePendingMessages();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if ((i + 1) % 1000 == 0) {
            std::fprintf(stderr, "%d additions\n", i + 1);
        }
    }
    Form1 = nullptr;

    for (const int at : {1000, 2000, 4000, 6000, 8000, 9000, 9500, 9900, 9968}) {
        std::printf("  addition %5d: %.1f us\n", at, MedianMicroseconds(times, at));
    }
    const double hundredth = MedianMicroseconds(times, 100);
    const double tenThousandth = MedianMicroseconds(times, 10'000);
    std::printf("results area: addition 100 %.1f us, addition 10000 %.1f us\n", hundredth,
                tenThousandth);
    std::printf("ratio  ResultsArea  10000th/100th = %.2f (target <= %.2f: %s)\n",
                tenThousandth / hundredth, kTarget,
                tenThousandth / hundredth <= kTarget ? "met" : "missed");
    return 0;
}
