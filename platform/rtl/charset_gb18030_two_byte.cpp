#include "platform/rtl/charset_gb18030_two_byte.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/charset_gb18030_tables.h"
#include "platform/rtl/charset_system.h"
#include "platform/rtl/charset_unicode.h"

namespace rtl::gb18030 {

namespace {

// Every two-byte code in index order, each followed by a line feed. No GBK
// code holds that byte and it always reads as itself, so a code the system
// refuses cannot take the next one along, and the text splits back into one
// piece per code.
std::string EveryCodeOnItsOwnLine() {
    std::string codes;
    codes.reserve(kTwoByteCount * 3);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (!IsTwoByteTrail(trail)) {
                continue;
            }
            codes += static_cast<char>(lead);
            codes += static_cast<char>(trail);
            codes += '\n';
        }
    }
    return codes;
}

// GBK leaves out codes that GB18030 defines (the user-defined areas, which
// glibc leaves out and Windows maps to the private use area) and reads a few
// others as private-use characters where GB18030 has real ones.
void PutRightWhereGb18030Differs(TwoByteTable& table) {
    for (const TwoByteRun& run : kTwoByteOverrides) {
        for (std::uint16_t i = 0; i < run.count; ++i) {
            table[run.firstIndex + i] = static_cast<char16_t>(run.firstChar + i);
        }
    }
}

std::optional<TwoByteTable> MakeTable(const Charset& gbk) {
    const std::optional<std::u16string> text = SystemDecode(EveryCodeOnItsOwnLine(), gbk);
    if (!text) {
        return std::nullopt;
    }
    TwoByteTable table;
    table.fill(kReplacementChar);
    size_t begin = 0;
    for (size_t index = 0; index < kTwoByteCount && begin < text->size(); ++index) {
        size_t end = text->find(u'\n', begin);
        if (end == std::u16string::npos) {
            end = text->size();
        }
        // A refused code comes back as U+FFFD for each of its two bytes.
        if (end - begin == 1) {
            table[index] = (*text)[begin];
        }
        begin = end + 1;
    }
    PutRightWhereGb18030Differs(table);
    return table;
}

}  // namespace

const TwoByteTable* TwoByteTableFor(const Charset& gbk) {
    static const std::optional<TwoByteTable> table = MakeTable(gbk);
    return table ? &*table : nullptr;
}

}  // namespace rtl::gb18030
