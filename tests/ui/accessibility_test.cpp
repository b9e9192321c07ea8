// The results area as assistive technology sees it: read from another
// process through AccessibleObjectFromWindow (tests/ui/accessible_reader_win.cpp),
// as a screen reader reads it, and the WinEvents it raises.
#include <objbase.h>
#include <oleacc.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/loopback_peer.h"
#include "tests/ui/main_window_fixture.h"

namespace ui_testing {
namespace {

// A successful service reply; ConvertSuccessfully serves it so that the results area holds text
// before any test reads it.
constexpr char kReplyBody[] =
    R"({"errNum":0,"errMsg":"success","retData":{"date":"2015-04-22","time":"16:00:00",)"
    R"("fromCurrency":"CNY","amount":100,"toCurrency":"USD","currency":0.1613,)"
    R"("convertedamount":16.13}})";

// Bounds both the wait in Finish for the reader to end and the wait for the hold event; when it
// runs out, Finish returns an empty map, so a test fails on missing keys instead of hanging.
constexpr std::chrono::seconds kReaderWait{60};

// Wraps the body in a complete 200 response whose Content-Length is the body's size in bytes: a
// 5-byte body gives "Content-Length: 5".
std::string HttpReply(std::string_view body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

// Converts in two passes. The first WideCharToMultiByte call, with no buffer, returns the byte
// count, and the second fills a string of exactly that size. The cast to wchar_t relies on wchar_t
// being UTF-16 on Windows.
std::string Utf8(std::u16string_view text) {
    // WideCharToMultiByte rejects a zero length, so empty text returns an empty string directly.
    if (text.empty()) {
        return {};
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

// As the reader writes a value.
std::string Escaped(std::u16string_view text) {
    std::string escaped;
    for (char c : Utf8(text)) {
        escaped += c == '\r'   ? std::string("\\r")
                   : c == '\n' ? std::string("\\n")
                               : std::string(1, c);
    }
    return escaped;
}

// Writes the handle's value as a signed decimal number, the form in which the reader's
// HandleArgument parses it back with wcstoll, base 10.
std::wstring HandleText(const void* handle) {
    return std::to_wstring(reinterpret_cast<INT_PTR>(handle));
}

// Closes the handle when the scope ends. It skips both null, which CreateEventW returns on
// failure, and INVALID_HANDLE_VALUE, which CreateFileW returns on failure. Copying is deleted so
// that the handle is closed once.
struct UniqueHandle {
    explicit UniqueHandle(HANDLE handle) : value(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() {
        if (value != nullptr && value != INVALID_HANDLE_VALUE) {
            CloseHandle(value);
        }
    }
    HANDLE value;
};

// Waits for `handle` while this thread's messages are dispatched: the
// window answers the reader's WM_GETOBJECT, and COM the reader's calls,
// from this thread's queue.
bool PumpUntilSignalled(HANDLE handle, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits in 50 ms slices. WAIT_OBJECT_0 means the handle is signalled; any other result,
        // meaning input arrived or the slice ended, leads to a pump and a fresh deadline check.
        const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, 50, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) {
            return true;
        }
        Pump();
    }
    return false;
}

// One run of the reader, its standard output in a file of its own.
class ReaderRun {
  public:
    // Creates a temporary file, opens it for writing as an inheritable handle and gives it to the
    // reader as standard output, while the reader's standard error is this process's own. If
    // CreateProcessW fails, process_ stays null and Started reports false.
    explicit ReaderRun(const std::wstring& arguments) {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        wchar_t name[MAX_PATH] = {};
        GetTempFileNameW(folder, L"vta", 0, name);
        outputPath_ = name;
        // The child can use this handle only because bInheritHandle here and bInheritHandles in
        // CreateProcessW are both TRUE.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // This process's copy closes when the constructor returns, and the reader keeps its
        // inherited copy.
        const UniqueHandle output(CreateFileW(outputPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                              &inherit, CREATE_ALWAYS, 0, nullptr));
        // Forward slashes become backslashes. The path then serves as the application name and,
        // quoted, as the first word of the command line, which CreateProcessW may modify; that is
        // why data() is taken from a non-const string.
        std::wstring path = ACCESSIBLE_READER_PATH;
        for (wchar_t& c : path) {
            c = c == L'/' ? L'\\' : c;
        }
        std::wstring commandLine = L"\"" + path + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output.value;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                           nullptr, &startup, &info)) {
            // Only the process handle is kept, to wait on and to terminate.
            CloseHandle(info.hThread);
            process_ = info.hProcess;
        }
    }
    ReaderRun(const ReaderRun&) = delete;
    ReaderRun& operator=(const ReaderRun&) = delete;
    // A reader that is still running, because Finish was never called or timed out, is terminated
    // before its output file is deleted.
    ~ReaderRun() {
        if (process_ != nullptr) {
            TerminateProcess(process_, 1);
            CloseHandle(process_);
        }
        DeleteFileW(outputPath_.c_str());
    }

    bool Started() const { return process_ != nullptr; }

    // What the reader printed, by key, once it has ended; empty when it did
    // not end in time.
    std::map<std::string, std::string> Finish() {
        std::map<std::string, std::string> found;
        // A reader that never started, or did not end within kReaderWait, yields an empty map and
        // is left for the destructor to terminate.
        if (process_ == nullptr || !PumpUntilSignalled(process_, kReaderWait)) {
            return found;
        }
        // Clearing process_ keeps the destructor from terminating a process that has already
        // ended.
        CloseHandle(process_);
        process_ = nullptr;
        std::ifstream output{std::filesystem::path(outputPath_)};
        std::string line;
        while (std::getline(output, line)) {
            // Splits at the first '=', so a value may contain '='. Lines without '=' are skipped,
            // and a repeated key keeps its last value. For example, "location=10 20 300 40" gives
            // the key location and the value "10 20 300 40".
            if (const auto equals = line.find('='); equals != std::string::npos) {
                found[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        return found;
    }

  private:
    std::wstring outputPath_;
    HANDLE process_ = nullptr;
};

std::map<std::string, std::string> ReadFromAnotherProcess(HWND window) {
    // A reader that fails to start records a non-fatal failure, and the empty map then fails the
    // checks that follow.
    ReaderRun reader(L"read " + HandleText(window));
    EXPECT_TRUE(reader.Started());
    return reader.Finish();
}

long StateOf(const std::map<std::string, std::string>& read) {
    const auto found = read.find("state");
    // The reader prints state in hexadecimal. A missing state reads as 0, so checks that a bit is
    // set fail and checks that bits are clear pass.
    return found != read.end() ? std::stol(found->second, nullptr, 16) : 0;
}

struct WinEvent {
    DWORD event;
    HWND window;
    LONG object;
    LONG child;
};

// A function-local static, because the hook callback has no argument through which to reach a
// test's own list; each events test clears the list before hooking.
std::vector<WinEvent>& SeenEvents() {
    static std::vector<WinEvent> seen;
    return seen;
}

void CALLBACK NoteEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                        DWORD) {
    SeenEvents().push_back({event, window, object, child});
}

class AccessibilityTest : public MainWindowTest {
  protected:
    void SetUp() override {
        // COM is initialised before the fixture's own set-up and uninitialised after its
        // tear-down, and only if initialisation succeeded.
        comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        MainWindowTest::SetUp();
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        if (comReady_) {
            CoUninitialize();
        }
    }

    void ConvertSuccessfully() {
        // The peer is destroyed when this method returns, so the conversion must have finished by
        // the time ClickButton returns.
        testing_support::LoopbackPeer peer(HttpReply(kReplyBody));
        form->ServiceHost = peer.Host();
        ClickButton(form->Button3->Handle());
    }

    HWND Memo() const { return form->Memo1->Handle(); }

    // The area's object as a client in this process holds it.
    IAccessible* ObjectInProcess() const {
        // The caller owns the returned reference and must Release it. If the call fails, the
        // result is null and a failure is recorded.
        IAccessible* object = nullptr;
        EXPECT_EQ(
            AccessibleObjectFromWindow(Memo(), static_cast<DWORD>(OBJID_CLIENT),
                                       __uuidof(IAccessible), reinterpret_cast<void**>(&object)),
            S_OK);
        return object;
    }

    static VARIANT Self() {
        // Makes every call address the object itself, not one of its children.
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        return self;
    }

  private:
    bool comReady_ = false;
};

TEST_F(AccessibilityTest, AnotherProcessReadsTheResultsAreaAsAnEditField) {
    ConvertSuccessfully();
    ASSERT_FALSE(MemoText().empty());
    // With the focus on a button, the area must report that it can take focus but does not have
    // it; later it is focused so that the focused bit can be checked.
    SetFocus(form->Button3->Handle());
    Pump();

    const auto read = ReadFromAnotherProcess(Memo());
    // The reader prints "object" only when it could not get the object, so this key's value is the
    // failing HRESULT.
    EXPECT_EQ(read.count("object"), 0u) << read.at("object");
    EXPECT_EQ(read.count("role") ? read.at("role") : "", std::to_string(ROLE_SYSTEM_TEXT));
    EXPECT_EQ(read.count("name") ? read.at("name") : "", "兑换结果");
    EXPECT_EQ(read.count("value") ? read.at("value") : "", Escaped(MemoText()));
    EXPECT_NE(StateOf(read) & STATE_SYSTEM_FOCUSABLE, 0);
    EXPECT_EQ(
        StateOf(read) & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_READONLY | STATE_SYSTEM_INVISIBLE), 0);

    // The client area on the screen, inside the main window.
    RECT client{};
    GetClientRect(Memo(), &client);
    // Maps both corners to screen coordinates, the space in which accLocation reports its
    // position.
    MapWindowPoints(Memo(), HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    std::istringstream location(read.count("location") ? read.at("location") : "");
    RECT place{};
    LONG width = 0;
    LONG height = 0;
    location >> place.left >> place.top >> width >> height;
    // Location arrives as left, top, width and height, so right and bottom are derived: "10 20 300
    // 40" gives right 310 and bottom 60.
    place.right = place.left + width;
    place.bottom = place.top + height;
    EXPECT_TRUE(EqualRect(&place, &client) != FALSE) << location.str();
    RECT window{};
    GetWindowRect(form->Handle(), &window);
    RECT inside{};
    IntersectRect(&inside, &place, &window);
    // The intersection equals place only when place lies wholly inside the main window. The size
    // checks exclude an empty location, which could pass the first check trivially.
    EXPECT_TRUE(EqualRect(&inside, &place) != FALSE && width > 0 && height > 0) << location.str();

    // An edit field has no default action.
    EXPECT_EQ(read.count("defaultAction") ? read.at("defaultAction") : "", "0x80020003");

    SetFocus(Memo());
    Pump();
    // A fresh reader run, because each run prints one snapshot of the state.
    EXPECT_NE(StateOf(ReadFromAnotherProcess(Memo())) & STATE_SYSTEM_FOCUSED, 0);
}

TEST_F(AccessibilityTest, AnotherProcessSetsTheValue) {
    ConvertSuccessfully();
    // The text is quoted so that it reaches the reader as one argument despite its space. A zero
    // HRESULT means success, and the area's text must then be exactly this text.
    ReaderRun reader(L"set " + HandleText(Memo()) + L" \"手写 notes\"");
    ASSERT_TRUE(reader.Started());
    const auto result = reader.Finish();
    EXPECT_EQ(result.count("set") ? result.at("set") : "", "0x00000000");
    EXPECT_EQ(MemoText(), u"手写 notes");
}

TEST_F(AccessibilityTest, AReadOnlyAreaSaysSoAndKeepsItsText) {
    ConvertSuccessfully();
    const std::u16string shown = MemoText();
    // Adds the read-only style bit to the window after the conversion. The in-process object must
    // then report read-only, refuse a new value with E_ACCESSDENIED and leave the text as shown.
    SetWindowLongPtrW(Memo(), GWL_STYLE, GetWindowLongPtrW(Memo(), GWL_STYLE) | ES_READONLY);
    IAccessible* object = ObjectInProcess();
    ASSERT_NE(object, nullptr);
    VARIANT state{};
    ASSERT_EQ(object->get_accState(Self(), &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_READONLY, 0);
    // The caller allocates and frees an input BSTR; put_accValue does not take it over.
    BSTR replacement = SysAllocString(L"replaced");
    EXPECT_EQ(object->put_accValue(Self(), replacement), E_ACCESSDENIED);
    SysFreeString(replacement);
    EXPECT_EQ(MemoText(), shown);
    object->Release();
}

TEST_F(AccessibilityTest, ItRaisesTheEventsOfAnEditField) {
    SeenEvents().clear();
    // Limited to this process and thread. Out-of-context events reach NoteEvent only while this
    // thread dispatches messages, which is why every count is preceded by Pump.
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, NoteEvent,
                        GetCurrentProcessId(), GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    // Counts only events on the area's own client object, so events from other windows or from
    // children are ignored.
    const auto count = [this](DWORD event) {
        int seen = 0;
        for (const WinEvent& note : SeenEvents()) {
            if (note.event == event && note.window == Memo() && note.object == OBJID_CLIENT &&
                note.child == CHILDID_SELF) {
                ++seen;
            }
        }
        return seen;
    };

    ConvertSuccessfully();
    Pump();
    // Kept so that typing must later add at least one more value change.
    const int afterConversion = count(EVENT_OBJECT_VALUECHANGE);
    EXPECT_GT(afterConversion, 0);

    // One focus event, the system's: a second would be announced twice.
    SetFocus(form->Button3->Handle());
    // Focus starts elsewhere so that the next SetFocus is a real change, which must add exactly
    // one focus event.
    Pump();
    const int focusBefore = count(EVENT_OBJECT_FOCUS);
    SetFocus(Memo());
    Pump();
    EXPECT_EQ(count(EVENT_OBJECT_FOCUS), focusBefore + 1);

    TypeChar(Memo(), u'x');
    Pump();
    EXPECT_GT(count(EVENT_OBJECT_VALUECHANGE), afterConversion);
    UnhookWinEvent(hook);
}

// A client may hold the object after the window is gone; it then hears that
// the object is no longer there, and nothing touches the window.
TEST_F(AccessibilityTest, AnObjectHeldPastTheWindowAnswersThatItIsDisconnected) {
    IAccessible* inProcess = ObjectInProcess();
    ASSERT_NE(inProcess, nullptr);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Manual-reset, unsignalled and inheritable, so the reader can signal it through the handle
    // value on its command line.
    const UniqueHandle held(CreateEventW(&inherit, TRUE, FALSE, nullptr));
    ReaderRun reader(L"hold " + HandleText(Memo()) + L" " + HandleText(held.value));
    ASSERT_TRUE(reader.Started());
    // Ensures that the reader holds its object before the window is destroyed.
    ASSERT_TRUE(PumpUntilSignalled(held.value, kReaderWait));

    form.reset();
    // Lets the destruction messages be processed before the held object is called.
    Pump();
    VARIANT role{};
    EXPECT_EQ(inProcess->get_accRole(Self(), &role), CO_E_OBJNOTCONNECTED);
    BSTR value = nullptr;
    EXPECT_EQ(inProcess->get_accValue(Self(), &value), CO_E_OBJNOTCONNECTED);
    // A disconnected object must also leave the out-parameter null.
    EXPECT_EQ(value, nullptr);
    inProcess->Release();

    // The area cut the object loose from COM: a remote client's call no
    // longer reaches it. Windows answers RPC_E_DISCONNECTED, Wine that the
    // stub's interface is unknown; a call that had come through would have
    // been answered CO_E_OBJNOTCONNECTED.
    const auto result = reader.Finish();
    // The reader polls for the window to go, then asks its object for the role and prints the
    // HRESULT under "after"; a reader that timed out leaves this empty, which fails the check.
    const std::string after = result.count("after") ? result.at("after") : "";
    EXPECT_TRUE(after == "0x80010108" || after == "0x800706b5" || after == "0x800401fd") << after;
}

}  // namespace
}  // namespace ui_testing
