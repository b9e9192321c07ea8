// The characters of the two-byte codes of GB18030: a lead byte 0x81-0xFE and
// a trail byte 0x40-0x7E or 0x80-0xFE.
#pragma once

#include <array>
#include <cstddef>

#include "platform/rtl/charset_table.h"

namespace rtl::gb18030 {

inline constexpr size_t kTrailCount = 190;
inline constexpr size_t kTwoByteCount = 126 * kTrailCount;

using TwoByteTable = std::array<char16_t, kTwoByteCount>;

constexpr bool IsLead(unsigned byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

constexpr bool IsTwoByteTrail(unsigned byte) {
    return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

constexpr size_t TwoByteIndex(unsigned lead, unsigned trail) {
    return (lead - 0x81) * kTrailCount + trail - (trail > 0x7F ? 0x41 : 0x40);
}

// The table is made on first use, from the system's GBK with the codes where
// GB18030 reads otherwise put right, and kept: there is one GB18030 set, so
// the `gbk` of the first call serves every later one. nullptr when the
// system cannot convert GBK. U+FFFD marks a code that has no character.
const TwoByteTable* TwoByteTableFor(const Charset& gbk);

}  // namespace rtl::gb18030
