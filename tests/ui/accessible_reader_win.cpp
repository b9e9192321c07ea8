// Reads the accessible object of a window from outside its process, as a
// screen reader does (AccessibleObjectFromWindow, OBJID_CLIENT), for the
// accessibility tests of the window:
//   read WINDOW         prints what the object says, one "key=value" line each:
//                       role, name, value, state (hexadecimal), location
//                       (left top width height) and default action (the call's
//                       HRESULT, hexadecimal)
//   set WINDOW TEXT     gives the object TEXT as its value (put_accValue) and
//                       prints the HRESULT as "set=..."
//   hold WINDOW EVENT   takes the object, signals the inherited event EVENT,
//                       waits for the window to be destroyed, then asks the
//                       object for its role and prints the HRESULT as "after=..."
// WINDOW and EVENT are handle values in decimal. Texts are UTF-8; a carriage
// return and a line feed in a value are written \r and \n. Exit status 0
// when the object came, 1 otherwise.
#include <windows.h>

#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string Utf8(const wchar_t* text, UINT length) {
    if (length == 0) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

std::string Escaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// A BSTR out-parameter, freed at the end of the scope.
class OwnedString {
  public:
    OwnedString() = default;
    OwnedString(const OwnedString&) = delete;
    OwnedString& operator=(const OwnedString&) = delete;
    ~OwnedString() { SysFreeString(text_); }
    BSTR* Out() { return &text_; }
    std::string Utf8Text() const {
        return text_ != nullptr ? Escaped(Utf8(text_, SysStringLen(text_))) : "(none)";
    }

  private:
    BSTR text_ = nullptr;
};

VARIANT Self() {
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

void PrintHresult(const char* key, HRESULT result) {
    std::printf("%s=0x%08lx\n", key, static_cast<unsigned long>(result));
}

void PrintProperties(IAccessible& object) {
    VARIANT role{};
    if (SUCCEEDED(object.get_accRole(Self(), &role)) && role.vt == VT_I4) {
        std::printf("role=%ld\n", static_cast<long>(role.lVal));
    }
    OwnedString name;
    object.get_accName(Self(), name.Out());
    std::printf("name=%s\n", name.Utf8Text().c_str());
    OwnedString value;
    object.get_accValue(Self(), value.Out());
    std::printf("value=%s\n", value.Utf8Text().c_str());
    VARIANT state{};
    if (SUCCEEDED(object.get_accState(Self(), &state)) && state.vt == VT_I4) {
        std::printf("state=0x%lx\n", static_cast<unsigned long>(state.lVal));
    }
    LONG left = 0;
    LONG top = 0;
    LONG width = 0;
    LONG height = 0;
    if (SUCCEEDED(object.accLocation(&left, &top, &width, &height, Self()))) {
        std::printf("location=%ld %ld %ld %ld\n", static_cast<long>(left), static_cast<long>(top),
                    static_cast<long>(width), static_cast<long>(height));
    }
    OwnedString action;
    PrintHresult("defaultAction", object.get_accDefaultAction(Self(), action.Out()));
}

bool HoldUntilTheWindowGoes(IAccessible& object, HWND window, HANDLE held) {
    SetEvent(held);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (IsWindow(window) != FALSE) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "accessible_reader: the window stayed\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    VARIANT role{};
    PrintHresult("after", object.get_accRole(Self(), &role));
    return true;
}

template <typename Handle>
Handle HandleArgument(const wchar_t* text) {
    return reinterpret_cast<Handle>(static_cast<INT_PTR>(std::wcstoll(text, nullptr, 10)));
}

int Run(int argc, wchar_t** argv) {
    const std::wstring command = argc > 2 ? argv[1] : L"";
    const bool known = (command == L"read" && argc == 3) || (command == L"set" && argc == 4) ||
                       (command == L"hold" && argc == 4);
    if (!known) {
        std::fprintf(
            stderr, "usage: accessible_reader read WINDOW | set WINDOW TEXT | hold WINDOW EVENT\n");
        return 2;
    }
    const auto window = HandleArgument<HWND>(argv[2]);
    IAccessible* object = nullptr;
    const HRESULT found =
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&object));
    if (FAILED(found) || object == nullptr) {
        PrintHresult("object", found);
        return 1;
    }
    bool done = true;
    if (command == L"read") {
        PrintProperties(*object);
    } else if (command == L"set") {
        BSTR text = SysAllocString(argv[3]);
        PrintHresult("set", object->put_accValue(Self(), text));
        SysFreeString(text);
    } else {
        done = HoldUntilTheWindowGoes(*object, window, HandleArgument<HANDLE>(argv[3]));
    }
    object->Release();
    std::fflush(stdout);
    return done ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    const int status = Run(argc, argv);
    if (comReady) {
        CoUninitialize();
    }
    return status;
}
