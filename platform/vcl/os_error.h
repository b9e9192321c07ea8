// A call to the system that failed, carrying the system's own error: its
// code (GetLastError) and the text the system gives for it.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace vcl {

class EOSError : public std::runtime_error {
  public:
    // `action` says what was being done, e.g. "Creating a window of class EDIT".
    EOSError(std::wstring_view action, DWORD errorCode);

    DWORD ErrorCode() const { return errorCode_; }
    // "ACTION failed: SYSTEM TEXT (error N)", for the user.
    const std::wstring& Message() const { return message_; }

  private:
    DWORD errorCode_;
    std::wstring message_;
};

// The system's text for an error code, without its line break; "" when it has none.
std::wstring SystemErrorText(DWORD errorCode);

}  // namespace vcl
