// The results area under load: does an addition cost the same whatever the
// area already holds? Two main windows, in the style the program starts
// with, side by side: one holds 99 results, the other 9,999 (added while it
// was not yet shown, which paints nothing). Then each takes the same
// outcome in turn, as the convert command adds it after a reply (the date,
// the result text, then the separator), every addition timed with the
// window's own messages handled, painting included. Taking turns, both
// see the same load of the machine. The figure is the median time of the
// 10,000th and following additions over that of the 100th and following.
// Two bare stock multi-line edits of the results area's size, styles and
// font, filled the same way (two EM_REPLACESEL at the end for each outcome),
// take the same turns: what the control itself costs as it fills.
#include <windows.h>
// Declared over the types of windows.h.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion/conversion_query.h"
#include "platform/vcl/application.h"
#include "platform/vcl/gdi_handles.h"
#include "platform/vcl/style_manager.h"
#include "ui/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kEarly = 100;
constexpr int kLate = 10'000;
// Additions timed on each window, turn by turn.
constexpr int kTurns = 64;
constexpr double kTarget = 1.2;

void HandlePendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void AddOutcome(TForm1& form) {
    static const std::u16string result = u"100人民币 可兑换16.13美元 \r\n汇率 0.1613";
    form.StatusBar1->Panels(0).SetText(u"数据参考时间:2015-04-22");
    form.Memo1->Lines.Add(result);
    form.Memo1->Lines.Add(conversion::kResultSeparator);
}

// A top-level window holding a stock multi-line edit like the results area.
class BareEdit {
  public:
    explicit BareEdit(int left) {
        LOGFONTW description{};
        description.lfHeight = -16;
        description.lfCharSet = ANSI_CHARSET;
        lstrcpynW(description.lfFaceName, L"微软雅黑", LF_FACESIZE);
        font_.reset(CreateFontIndirectW(&description));
        frame_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, left, 480, 480, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        edit_ = CreateWindowExW(
            WS_EX_CLIENTEDGE, L"EDIT", L"",
            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 16,
            16, 425, 214, frame_, nullptr, nullptr, nullptr);
        SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
        SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
    }
    ~BareEdit() { DestroyWindow(frame_); }
    BareEdit(const BareEdit&) = delete;
    BareEdit& operator=(const BareEdit&) = delete;

    void Show() const { ShowWindow(frame_, SW_SHOWNA); }

    void AddOutcome() const {
        static const std::wstring result = L"100人民币 可兑换16.13美元 \r\n汇率 0.1613\r\n";
        static const std::wstring separator = L"-----------------------------------\r\n";
        for (const std::wstring* text : {&result, &separator}) {
            const LRESULT length = GetWindowTextLengthW(edit_);
            SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(length), length);
            SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text->c_str()));
        }
    }

  private:
    vcl::UniqueFont font_;
    HWND frame_ = nullptr;
    HWND edit_ = nullptr;
};

template <class Add>
double Timed(const Add& add) {
    const auto start = Clock::now();
    add();
    HandlePendingMessages();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    INITCOMMONCONTROLSEX controls{sizeof(controls),
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    vcl::InitializePlatformModules();
    vcl::TStyleManager::TrySetStyle(u"Amethyst Kamri", false);
    TForm1 early;
    TForm1 late;
    const BareEdit bareEarly(20);
    const BareEdit bareLate(540);
    for (int i = 1; i < kEarly; ++i) {
        AddOutcome(early);
        bareEarly.AddOutcome();
    }
    for (int i = 1; i < kLate; ++i) {
        AddOutcome(late);
        bareLate.AddOutcome();
    }
    early.Show();
    late.Show();
    // Side by side, so that no window covers another.
    early.SetBounds({20, 20, early.Width(), early.Height()});
    late.SetBounds({early.Width() + 40, 20, late.Width(), late.Height()});
    bareEarly.Show();
    bareLate.Show();
    HandlePendingMessages();

    std::vector<double> times[4];
    for (int turn = 0; turn < kTurns; ++turn) {
        times[0].push_back(Timed([&] { AddOutcome(early); }));
        times[1].push_back(Timed([&] { AddOutcome(late); }));
        times[2].push_back(Timed([&] { bareEarly.AddOutcome(); }));
        times[3].push_back(Timed([&] { bareLate.AddOutcome(); }));
    }
    const double hundredth = Median(times[0]);
    const double tenThousandth = Median(times[1]);
    std::printf("results area, median of %d additions each, taking turns:\n", kTurns);
    std::printf("  additions %d on: %.1f us\n", kEarly, hundredth);
    std::printf("  additions %d on: %.1f us\n", kLate, tenThousandth);
    std::printf("ratio  ResultsArea  10000th/100th = %.2f (target <= %.2f: %s)\n",
                tenThousandth / hundredth, kTarget,
                tenThousandth / hundredth <= kTarget ? "met" : "missed");
    const double bareHundredth = Median(times[2]);
    const double bareTenThousandth = Median(times[3]);
    std::printf(
        "the stock multi-line edit alone, in the same turns: %.1f us and %.1f us, "
        "10000th/100th = %.2f\n",
        bareHundredth, bareTenThousandth, bareTenThousandth / bareHundredth);
    return 0;
}
