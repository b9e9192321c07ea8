// The Date of every reply, in the one form HTTP senders write
// ("Thu, 17 Dec 2026 18:00:00 GMT"). The text changes once a second, so each
// thread keeps the text of the second it last wrote and formats anew only
// when the clock has moved on.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace rates {

inline constexpr std::size_t kHttpDateChars = 29;
using HttpDateText = std::array<char, kHttpDateChars>;

// `when` in UTC as IMF-fixdate; a year outside 0 to 9999 is clamped to them.
HttpDateText FormatHttpDate(std::chrono::sys_seconds when);

// Now, from this thread's text of the current second; valid until the
// thread's next call.
std::string_view CurrentHttpDate();

}  // namespace rates
