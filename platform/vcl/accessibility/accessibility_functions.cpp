#include "platform/vcl/accessibility/accessibility_functions.h"

#include <cstring>

namespace vcl {
namespace {

template <typename Function>
Function LibraryFunction(HMODULE library, const char* name) {
    return library != nullptr
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)))
               : nullptr;
}

HMODULE SystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Wine's own builds of its system libraries carry this text in the MS-DOS
// stub of their header, where Windows' say that they cannot run in DOS mode.
bool IsWineBuiltin(HMODULE library) {
    static constexpr char kMarker[] = "Wine builtin DLL";
    const auto* header = reinterpret_cast<const IMAGE_DOS_HEADER*>(library);
    constexpr auto kStubStart = static_cast<LONG>(sizeof(IMAGE_DOS_HEADER));
    if (header->e_magic != IMAGE_DOS_SIGNATURE ||
        header->e_lfanew < kStubStart + static_cast<LONG>(sizeof kMarker)) {
        return false;
    }
    const auto* stub = reinterpret_cast<const char*>(library) + kStubStart;
    return std::memcmp(stub, kMarker, sizeof kMarker - 1) == 0;
}

AccessibilityFunctions Load() {
    AccessibilityFunctions functions;
    functions.SysAllocStringLen = LibraryFunction<decltype(functions.SysAllocStringLen)>(
        SystemLibrary(L"oleaut32.dll"), "SysAllocStringLen");
    HMODULE oleacc = SystemLibrary(L"oleacc.dll");
    if (oleacc == nullptr) {
        return functions;
    }
    functions.LresultFromObject =
        LibraryFunction<decltype(functions.LresultFromObject)>(oleacc, "LresultFromObject");
    functions.AccessibleObjectFromWindow =
        LibraryFunction<decltype(functions.AccessibleObjectFromWindow)>(
            oleacc, "AccessibleObjectFromWindow");
    // Wine's library exports the proxies only as stubs that raise an
    // exception when called, and no call tells a stub from the real thing
    // beforehand. So the proxy is taken from the system's own library only:
    // Windows', also where it has been put into a Wine installation.
    if (!IsWineBuiltin(oleacc)) {
        functions.CreateStdAccessibleProxyW =
            LibraryFunction<decltype(functions.CreateStdAccessibleProxyW)>(
                oleacc, "CreateStdAccessibleProxyW");
    }
    return functions;
}

}  // namespace

const AccessibilityFunctions& Accessibility() {
    static const AccessibilityFunctions functions = Load();
    return functions;
}

}  // namespace vcl
