// A picture of the window after one conversion, written into the build tree
// so that anyone can look at it; it must show the result in the results area.
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/loopback_peer.h"
#include "tests/ui/main_window_fixture.h"
#include "tests/ui/screenshot.h"

namespace ui_testing {
namespace {

// The loopback peer answers the conversion request with this reply: a 200 status, then a closed
// connection, then a JSON body that carries a converted amount.
constexpr char kReply[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\n"
    "\r\n"
    R"({"errNum":0,"errMsg":"success","retData":{"date":"2015-04-22","time":"16:00:00",)"
    R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.1613,)"
    R"("convertedamount":16.13}})";

// Counts the strongly red pixels of a 24-bit bottom-up BMP within `area`.
int RedPixelsIn(const std::string& path, const RECT& area) {
    // A missing file reads as no bytes, which the size check below turns into a count of 0.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    if (bytes.size() < sizeof(file) + sizeof(header)) {
        return 0;
    }
    std::copy_n(bytes.data(), sizeof(file), reinterpret_cast<char*>(&file));
    std::copy_n(bytes.data() + sizeof(file), sizeof(header), reinterpret_cast<char*>(&header));
    // This uses the same four-byte row rounding as the writer, assuming 24 bits a pixel as
    // SaveClientAreaAsBmp writes them.
    const int stride = (header.biWidth * 3 + 3) & ~3;
    int red = 0;
    // The area is clipped to the picture. Its y counts down from the top while the file stores
    // rows bottom-up, so with a height of 300, y = 0 reads file row 299.
    for (int y = area.top; y < area.bottom && y < header.biHeight; ++y) {
        for (int x = area.left; x < area.right && x < header.biWidth; ++x) {
            const size_t at =
                file.bfOffBits +
                static_cast<size_t>(header.biHeight - 1 - y) * static_cast<size_t>(stride) +
                static_cast<size_t>(x) * 3;
            const auto blue = static_cast<std::uint8_t>(bytes[at]);
            const auto green = static_cast<std::uint8_t>(bytes[at + 1]);
            const auto redValue = static_cast<std::uint8_t>(bytes[at + 2]);
            // Only a strong red counts: red above 200, with green and blue each below 80.
            if (redValue > 200 && green < 80 && blue < 80) {
                ++red;
            }
        }
    }
    return red;
}

// The click must put text into Memo1 before the picture is taken. Paint is then forced for the
// form and all its children at once, so the saved pixels show that text.
TEST_F(MainWindowTest, ScreenshotAfterOneConversionShowsTheResultInRed) {
    testing_support::LoopbackPeer peer(kReply);
    form->ServiceHost = peer.Host();
    ClickButton(form->Button3->Handle());
    ASSERT_NE(MemoText(), u"");
    UpdateWindow(form->Handle());
    RedrawWindow(form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();

    // If the directory already exists, the call fails and the result is ignored.
    CreateDirectoryA(VANTELLE_SCREENSHOT_DIR, nullptr);
    const std::string path = std::string(VANTELLE_SCREENSHOT_DIR) + "/main-window.bmp";
    ASSERT_TRUE(SaveClientAreaAsBmp(form->Handle(), path)) << path;

    RECT memo{};
    // The memo's screen rectangle is mapped into the form's client coordinates, the coordinates
    // the saved picture's pixels use.
    GetWindowRect(form->Memo1->Handle(), &memo);
    MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&memo), 2);
    EXPECT_GT(RedPixelsIn(path, memo), 20) << path;
    // The region above and to the left of the memo must hold no red at all, so the red the test
    // finds is confined to the results area.
    RECT outside{0, 0, memo.left, memo.top};
    EXPECT_EQ(RedPixelsIn(path, outside), 0) << path;
}

}  // namespace
}  // namespace ui_testing
