#include <cstdint>
#include <cstring>

#include "platform/rtl/text_decoder.h"

namespace rtl {

namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';

// Length of the UTF-8 sequence that `lead` opens and the smallest and largest
// allowed value of its second byte (which excludes overlong forms, surrogates
// and values above U+10FFFF); 0 for a byte that opens no sequence.
struct Utf8Lead {
    std::size_t length;
    unsigned char secondMin;
    unsigned char secondMax;
};

Utf8Lead ClassifyUtf8Lead(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

// The end of the run of ASCII bytes from `i` on, eight bytes at a time while
// none has its high bit set.
std::size_t AsciiRunEnd(std::string_view text, std::size_t i) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (text.size() - i >= sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & kHighBits) != 0) {
            break;
        }
        i += sizeof word;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
    }
    return i;
}

}  // namespace

std::size_t Utf8Decoder::DecodeSequence(std::string_view bytes, bool final) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const Utf8Lead kind = ClassifyUtf8Lead(lead);
    if (kind.length == 0) {
        out_.Put(kReplacementCharacter);
        return 1;
    }
    char32_t c = lead & (0xFF >> (kind.length + 1));
    std::size_t taken = 1;
    for (; taken < kind.length && taken < bytes.size(); ++taken) {
        const auto next = static_cast<unsigned char>(bytes[taken]);
        const unsigned char low = taken == 1 ? kind.secondMin : 0x80;
        const unsigned char high = taken == 1 ? kind.secondMax : 0xBF;
        if (next < low || next > high) {
            // The maximal subpart so far is ill-formed: one U+FFFD for it.
            out_.Put(kReplacementCharacter);
            return taken;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (taken < kind.length) {
        if (!final) {
            return 0;
        }
        out_.Put(kReplacementCharacter);
        return taken;
    }
    if (c < 0x10000) {
        out_.Put(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out_.Put(static_cast<char16_t>(0xD800 + (c >> 10)));
        out_.Put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
    return taken;
}

void Utf8Decoder::Feed(std::string_view bytes) {
    if (unfinishedCount_ > 0 && !bytes.empty()) {
        // The cut-off sequence with as many bytes of this piece as it can use.
        char joined[8];
        std::memcpy(joined, unfinished_, unfinishedCount_);
        const std::size_t borrowed = std::min(bytes.size(), sizeof joined - unfinishedCount_);
        std::memcpy(joined + unfinishedCount_, bytes.data(), borrowed);
        const std::size_t taken =
            DecodeSequence(std::string_view(joined, unfinishedCount_ + borrowed), false);
        if (taken == 0) {
            // Still unfinished: this whole piece belongs to it.
            std::memcpy(unfinished_ + unfinishedCount_, bytes.data(), bytes.size());
            unfinishedCount_ += bytes.size();
            return;
        }
        // The cut-off bytes were a valid start, so whatever the sequence
        // took ends at or after them.
        bytes.remove_prefix(taken - unfinishedCount_);
        unfinishedCount_ = 0;
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t asciiEnd = AsciiRunEnd(bytes, i);
        if (asciiEnd > i) {
            out_.PutBytes(bytes.substr(i, asciiEnd - i));
            i = asciiEnd;
            continue;
        }
        const std::size_t taken = DecodeSequence(bytes.substr(i), false);
        if (taken == 0) {
            unfinishedCount_ = bytes.size() - i;
            std::memcpy(unfinished_, bytes.data() + i, unfinishedCount_);
            return;
        }
        i += taken;
    }
}

void Utf8Decoder::Finish() {
    if (unfinishedCount_ > 0) {
        DecodeSequence(std::string_view(unfinished_, unfinishedCount_), true);
        unfinishedCount_ = 0;
    }
    out_.Finish();
}

}  // namespace rtl
