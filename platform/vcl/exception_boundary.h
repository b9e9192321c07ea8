// The last stop for an exception that a handler let escape: no exception may
// cross a window procedure, so the dispatch hands it here instead.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace vcl {

using TExceptionHandler = std::function<void(std::exception_ptr)>;

// Replaces the handler; an empty one restores the default, which shows the
// exception's message in an error box.
void SetUncaughtExceptionHandler(TExceptionHandler handler);

// The text of an exception for the user: the message of an EOSError, with
// the system's text of its error; for another exception what(), read in the
// ANSI code page.
std::wstring DescribeException(std::exception_ptr error);

// Called inside a catch block at a window procedure's boundary. Never throws.
void HandleUncaughtException(std::exception_ptr error) noexcept;

}  // namespace vcl
