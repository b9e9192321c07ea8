#include "platform/rtl/charset_gb18030.h"

#include <algorithm>
#include <cstdint>

#include "platform/rtl/charset_gb18030_tables.h"
#include "platform/rtl/charset_gb18030_two_byte.h"
#include "platform/rtl/charset_unicode.h"

namespace rtl {

namespace {

using namespace gb18030;

constexpr bool IsDigit(unsigned byte) {
    return byte >= 0x30 && byte <= 0x39;
}

// Four-byte codes count up from 0x81308130: the last byte through the ten
// digits, the third through the 126 lead bytes, the second through the digits.
constexpr std::uint32_t FourByteIndex(unsigned b1, unsigned b2, unsigned b3, unsigned b4) {
    return (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
}

// 0x90308130 is U+10000, and the codes from it on follow the code points up
// to U+10FFFF at 0xE3329A35.
constexpr std::uint32_t kFirstSupplementaryIndex = FourByteIndex(0x90, 0x30, 0x81, 0x30);
constexpr std::uint32_t kLastSupplementaryIndex = kFirstSupplementaryIndex + 0xFFFFF;
static_assert(kLastSupplementaryIndex == FourByteIndex(0xE3, 0x32, 0x9A, 0x35));

static_assert(kFourByteRanges.front().firstIndex == 0);

char16_t BmpCharacter(std::uint32_t index) {
    const auto after = std::upper_bound(
        kFourByteRanges.begin(), kFourByteRanges.end(), index,
        [](std::uint32_t i, const FourByteRange& range) { return i < range.firstIndex; });
    const FourByteRange& range = *(after - 1);
    return static_cast<char16_t>(range.firstChar + (index - range.firstIndex));
}

// Writes the character of a four-byte code, or returns false when the code
// stands for none.
bool WriteFourByte(std::uint32_t index, char16_t*& next) {
    if (index < kBmpFourByteCount) {
        *next++ = BmpCharacter(index);
        return true;
    }
    if (index < kFirstSupplementaryIndex || index > kLastSupplementaryIndex) {
        return false;
    }
    const std::uint32_t offset = index - kFirstSupplementaryIndex;
    *next++ = static_cast<char16_t>(0xD800 + (offset >> 10));
    *next++ = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return true;
}

std::u16string Decode(std::string_view bytes, const TwoByteTable& twoByte) {
    // No code gives more code units than it has bytes.
    std::u16string out(bytes.size(), u'\0');
    char16_t* next = out.data();
    const size_t size = bytes.size();
    size_t pos = 0;
    while (pos < size) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        if (lead < 0x80) {
            *next++ = lead;
            ++pos;
            continue;
        }
        const size_t left = size - pos;
        if (IsLead(lead) && left >= 2) {
            const auto second = static_cast<unsigned char>(bytes[pos + 1]);
            if (IsTwoByteTrail(second)) {
                const char16_t character = twoByte[TwoByteIndex(lead, second)];
                if (character != kReplacementChar) {
                    *next++ = character;
                    pos += 2;
                    continue;
                }
            } else if (IsDigit(second) && left >= 4) {
                const auto third = static_cast<unsigned char>(bytes[pos + 2]);
                const auto fourth = static_cast<unsigned char>(bytes[pos + 3]);
                if (IsLead(third) && IsDigit(fourth) &&
                    WriteFourByte(FourByteIndex(lead, second, third, fourth), next)) {
                    pos += 4;
                    continue;
                }
            }
        }
        // A byte that starts no character: one U+FFFD for it, and reading goes
        // on at the next byte, as with the sets that the system converts.
        *next++ = kReplacementChar;
        ++pos;
    }
    out.resize(static_cast<size_t>(next - out.data()));
    return out;
}

}  // namespace

std::optional<std::u16string> DecodeGb18030(std::string_view bytes, const Charset& gbk) {
    const TwoByteTable* twoByte = TwoByteTableFor(gbk);
    if (twoByte == nullptr) {
        return std::nullopt;
    }
    return Decode(bytes, *twoByte);
}

}  // namespace rtl
