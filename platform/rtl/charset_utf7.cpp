#include "platform/rtl/charset_unicode.h"
#include "platform/rtl/surrogates.h"

#include <cstdint>

namespace rtl {

namespace {

// The value of a character of the modified base64 alphabet, or -1.
int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

// Appends the code units of one shifted sequence, pairing surrogates.
class ShiftedUnits {
  public:
    explicit ShiftedUnits(std::u16string& out) : out_(out) {}

    void Add(char16_t unit) {
        if (pendingHigh_ != 0) {
            if (IsLowSurrogate(unit)) {
                out_.push_back(pendingHigh_);
                out_.push_back(unit);
                pendingHigh_ = 0;
                return;
            }
            out_.push_back(kReplacementChar);
            pendingHigh_ = 0;
        }
        if (IsHighSurrogate(unit)) {
            pendingHigh_ = unit;
        } else {
            out_.push_back(IsLowSurrogate(unit) ? kReplacementChar : unit);
        }
    }

    void Finish() {
        if (pendingHigh_ != 0) {
            out_.push_back(kReplacementChar);
        }
        pendingHigh_ = 0;
    }

  private:
    std::u16string& out_;
    char16_t pendingHigh_ = 0;
};

// Decodes the base64 run that starts at `i`, just after its "+", and returns
// the position after it, past a closing "-".
size_t DecodeShift(std::string_view bytes, size_t i, std::u16string& out) {
    ShiftedUnits units(out);
    std::uint32_t bits = 0;
    int bitCount = 0;
    const size_t start = i;
    for (; i < bytes.size(); ++i) {
        const int value = Base64Value(static_cast<unsigned char>(bytes[i]));
        if (value < 0) {
            break;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 16) {
            bitCount -= 16;
            units.Add(static_cast<char16_t>(bits >> bitCount));
            bits &= (1u << bitCount) - 1;
        }
    }
    units.Finish();
    // A whole base64 character left over, or set bits in the padding, mean the
    // sender cut a code unit short; so does a "+" that opens nothing.
    if (i == start || bitCount >= 6 || bits != 0) {
        out.push_back(kReplacementChar);
    }
    if (i < bytes.size() && bytes[i] == '-') {
        ++i;
    }
    return i;
}

}  // namespace

std::u16string DecodeUtf7(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c != '+') {
            out.push_back(c < 0x80 ? c : kReplacementChar);
            ++i;
        } else if (i + 1 < bytes.size() && bytes[i + 1] == '-') {
            out.push_back(u'+');
            i += 2;
        } else {
            i = DecodeShift(bytes, i + 1, out);
        }
    }
    return out;
}

}  // namespace rtl
