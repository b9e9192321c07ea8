#include "platform/vcl/exception_boundary.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/vcl/os_error.h"

namespace vcl {
namespace {

TExceptionHandler& CurrentHandler() {
    static TExceptionHandler handler;
    return handler;
}

void ShowErrorBox(std::exception_ptr error) {
    const std::wstring text = DescribeException(std::move(error));
    MessageBoxW(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

std::wstring DescribeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const EOSError& system) {
        // The system's own text, which the narrow what() might not carry whole.
        return system.Message();
    } catch (const std::exception& known) {
        // what() is narrow text of unknown encoding; the ANSI code page reads it.
        const std::string text = known.what();
        const int length =
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
        return wide;
    } catch (...) {
        return L"Unknown exception";
    }
}

void SetUncaughtExceptionHandler(TExceptionHandler handler) {
    CurrentHandler() = std::move(handler);
}

void HandleUncaughtException(std::exception_ptr error) noexcept {
    try {
        if (CurrentHandler()) {
            CurrentHandler()(error);
        } else {
            ShowErrorBox(error);
        }
    } catch (...) {
        // A handler that fails itself has nowhere left to report to.
    }
}

}  // namespace vcl
