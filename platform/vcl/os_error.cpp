/*
 * Builds the exception for a failed system call. The action, the system's text for the error code
 * and the code itself are joined once in wide text for Message() and once in UTF-8 for what().
 */
#include "platform/vcl/os_error.h"

#include <string>

namespace vcl {
namespace {

// what() of the exception: the message in UTF-8, for logs and debuggers.
std::string Utf8(std::wstring_view text) {
    // The first call, with no buffer, only measures the UTF-8 length; it gives 0 on failure, and
    // the result is then empty.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

std::wstring Compose(std::wstring_view action, DWORD errorCode) {
    std::wstring message(action);
    message += L" failed";
    const std::wstring reason = SystemErrorText(errorCode);
    if (!reason.empty()) {
        message += L": ";
        message += reason;
    }
    // With action "Opening" and code 5 and no system text, the message is "Opening failed (error
    // 5)".
    message += L" (error " + std::to_wstring(errorCode) + L")";
    return message;
}

}  // namespace

// Compose runs twice, once for each form of the text, so the system text is looked up twice.
EOSError::EOSError(std::wstring_view action, DWORD errorCode)
    : std::runtime_error(Utf8(Compose(action, errorCode))),
      errorCode_(errorCode),
      message_(Compose(action, errorCode)) {}

// FORMAT_MESSAGE_MAX_WIDTH_MASK keeps the text on one line; the trailing
// space it may leave goes too.
std::wstring SystemErrorText(DWORD errorCode) {
    wchar_t buffer[512] = {};
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
        nullptr, errorCode, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    // FormatMessageW gives 0 when it has no text for the code, so the string starts empty and the
    // trimming does nothing.
    std::wstring text(buffer, length);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\r' || text.back() == L'\n')) {
        text.pop_back();
    }
    return text;
}

}  // namespace vcl
