// The commands against a scripted conversion service on loopback: convert,
// clear, and what the results area does with the user's own typing.
#include <string>
#include <vector>

#include "conversion/conversion_query.h"
#include "tests/support/loopback_peer.h"
#include "tests/ui/main_window_fixture.h"

namespace ui_testing {
namespace {

constexpr char kReplyBody[] =
    R"({"errNum":0,"errMsg":"success","retData":{"date":"2015-04-22","time":"16:00:00",)"
    R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.1613,)"
    R"("convertedamount":16.13}})";

std::string HttpReply(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

class CommandsTest : public MainWindowTest {
  protected:
    // One conversion with the window's current inputs against a peer that
    // answers `reply`.
    void Convert(const std::string& reply) {
        testing_support::LoopbackPeer peer(reply);
        form->ServiceHost = peer.Host();
        ClickButton(form->Button3->Handle());
    }

    void ConvertSuccessfully() { Convert(HttpReply(kReplyBody)); }

    // What one successful conversion adds: the two result lines, then the separator.
    static std::u16string AddedLines() {
        return u"100人民币 可兑换16.13美元 \r\n汇率 0.1613\r\n"
               u"-----------------------------------\r\n";
    }

    static std::u16string ExpectedDate() { return u"数据参考时间:2015-04-22"; }

    void TypeIntoMemo(std::u16string_view text) {
        SetFocus(form->Memo1->Handle());
        for (char16_t unit : text) {
            TypeChar(form->Memo1->Handle(), unit);
        }
    }
};

TEST_F(CommandsTest, ConvertAddsThreeLinesAndSetsTheStatusBar) {
    ConvertSuccessfully();
    EXPECT_EQ(MemoText(), AddedLines());
    EXPECT_EQ(StatusText(), ExpectedDate());

    ConvertSuccessfully();
    EXPECT_EQ(MemoText(), AddedLines() + AddedLines());
    EXPECT_EQ(StatusText(), ExpectedDate());
}

TEST_F(CommandsTest, FailedConversionChangesNothing) {
    const std::vector<std::string> failures = {
        "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n",
        HttpReply(R"({"errNum":300202,"errMsg":"no such currency","retData":[]})"),
        HttpReply("not json at all"),
        "",
    };
    for (const std::string& reply : failures) {
        Convert(reply);
        EXPECT_EQ(MemoText(), u"") << reply;
        EXPECT_EQ(StatusText(), u"") << reply;
    }
    ConvertSuccessfully();
    for (const std::string& reply : failures) {
        Convert(reply);
        EXPECT_EQ(MemoText(), AddedLines()) << reply;
        EXPECT_EQ(StatusText(), ExpectedDate()) << reply;
    }
}

TEST_F(CommandsTest, ConvertSendsTheThreeTextsAsTyped) {
    SendMessageW(form->JinEr->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"12abc"));
    form->fromCurrency->SetItemIndex(5);
    testing_support::LoopbackPeer peer(HttpReply(kReplyBody));
    form->ServiceHost = peer.Host();
    ClickButton(form->Button3->Handle());
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("GET /microservice/currency?fromCurrency=EUR&toCurrency=USD&amount="
                               "12abc "),
              std::string::npos)
        << requests[0];
}

TEST_F(CommandsTest, ClearEmptiesTheResultsAreaAndKeepsTheStatusBar) {
    ConvertSuccessfully();
    ClickButton(form->Button4->Handle());
    EXPECT_EQ(MemoText(), u"");
    EXPECT_EQ(StatusText(), ExpectedDate());
}

TEST_F(CommandsTest, TypedTextStaysAndTheResultStartsOnANewLine) {
    TypeIntoMemo(u"my notes");
    ConvertSuccessfully();
    EXPECT_EQ(MemoText(), u"my notes\r\n" + AddedLines());

    // Typed after the separator, again without a line break of its own.
    SendMessageW(form->Memo1->Handle(), EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    TypeIntoMemo(u"more");
    ConvertSuccessfully();
    EXPECT_EQ(MemoText(), u"my notes\r\n" + AddedLines() + u"more\r\n" + AddedLines());
}

TEST_F(CommandsTest, TheHiddenProbeShowsNothing) {
    testing_support::LoopbackPeer peer(HttpReply(kReplyBody));
    form->ServiceHost = peer.Host();
    form->Button5->Click();
    Pump();
    EXPECT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(MemoText(), u"");
    EXPECT_EQ(StatusText(), u"");
}

TEST_F(CommandsTest, ExitClosesTheWindowAndEndsTheLoop) {
    HWND window = form->Handle();
    SendMessageW(form->Button1->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(PumpUntilQuit());
    EXPECT_FALSE(IsWindow(window));
}

// Far beyond the 32 K characters at which a stock multi-line edit stops. The
// area is hidden meanwhile only because the emulated edit control repaints
// through the X server on every insertion while shown; its limit is the same.
TEST_F(CommandsTest, TwoThousandResultsAllStayInTheResultsArea) {
    form->Memo1->SetVisible(false);
    const std::u16string result = u"100 人民币 CNY = 16.13 美元 USD\r\n汇率：0.1613";
    std::u16string expected;
    for (int i = 0; i < 2000; ++i) {
        form->Memo1->Lines.Add(result);
        form->Memo1->Lines.Add(conversion::kResultSeparator);
        expected += result + u"\r\n" + std::u16string(conversion::kResultSeparator) + u"\r\n";
    }
    ASSERT_GT(expected.size(), 100000u);
    EXPECT_EQ(GetWindowTextLengthW(form->Memo1->Handle()), static_cast<int>(expected.size()));
    EXPECT_EQ(MemoText(), expected);
}

}  // namespace
}  // namespace ui_testing
