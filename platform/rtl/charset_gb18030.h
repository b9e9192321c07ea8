// GB18030, read by a decoder of our own on every system: Wine has no code
// page for it, and iconv reads some of its codes otherwise than Windows does,
// so the system's own conversion would give each build a different text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/charset_table.h"

namespace rtl {

// `gbk` names the system's GBK (its iconv name and code page), which gives the
// two-byte codes. A byte that starts no character becomes U+FFFD and reading
// goes on at the next byte. Nothing when the system cannot convert GBK.
std::optional<std::u16string> DecodeGb18030(std::string_view bytes, const Charset& gbk);

}  // namespace rtl
