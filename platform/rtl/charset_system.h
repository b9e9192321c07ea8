// The system's half of DecodeText: the sets that the table marks System go
// through iconv on POSIX and through the code pages on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/charset_table.h"

namespace rtl {

bool SystemCanDecode(const Charset& charset);

// Bytes the set does not define become U+FFFD and decoding goes on after
// them. Nothing when the system cannot convert the set at all.
std::optional<std::u16string> SystemDecode(std::string_view bytes, const Charset& charset);

}  // namespace rtl
