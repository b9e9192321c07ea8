// Text routines of the runtime: trimming, replacing and the UTF-8 bridges that
// the command-line tools need. Text is UTF-16; positions count code units.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Removes from both ends every code unit from U+0000 to U+0020: the control
// characters and the space. U+00A0, U+3000 and the like stay.
std::u16string_view TrimControlAndSpace(std::u16string_view text);

// Replaces every occurrence of `from`, left to right and without overlaps,
// case-sensitively. An empty `from` replaces nothing.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to);

// Ill-formed input becomes U+FFFD, one for each maximal bad subsequence.
std::u16string Utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace rtl
