// The functions of the system's accessibility library, oleacc.dll, and the
// string allocator of its clients, from oleaut32.dll. Both are loaded when
// a client first asks a window for its accessible object: most sessions
// never meet one, and linked into the program the libraries, with all they
// bring, would be loaded at every start-up.
#pragma once

#include <windows.h>

#include <oleacc.h>

namespace vcl {

struct AccessibilityFunctions {
    decltype(&::LresultFromObject) LresultFromObject = nullptr;
    decltype(&::AccessibleObjectFromWindow) AccessibleObjectFromWindow = nullptr;
    // The system's proxy for a window that behaves as one of the stock
    // controls; null where the library has none that may be called.
    decltype(&::CreateStdAccessibleProxyW) CreateStdAccessibleProxyW = nullptr;
    decltype(&::SysAllocStringLen) SysAllocStringLen = nullptr;
};

// Loaded on the first call; a member is null where its library or the
// function is missing.
const AccessibilityFunctions& Accessibility();

}  // namespace vcl
