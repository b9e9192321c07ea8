#include "platform/rtl/charset_pieces.h"

#include "platform/rtl/charset_unicode.h"

namespace rtl {

namespace {

// No byte below 0x30 is part of a multi-byte character in the sets the table
// hands to the system (the trail bytes of GB18030 start at 0x30, those of the
// other multi-byte sets at 0x40 or higher), so a piece may end after one.
bool EndsCharacter(char byte) {
    return static_cast<unsigned char>(byte) < 0x30;
}

// The end of the piece that starts at `begin`: after the last byte that ends a
// character within `kLargestPiece` bytes, or at that length when none does.
size_t BlockEnd(std::string_view bytes, size_t begin) {
    if (bytes.size() - begin <= kLargestPiece) {
        return bytes.size();
    }
    for (size_t end = begin + kLargestPiece; end > begin; --end) {
        if (EndsCharacter(bytes[end - 1])) {
            return end;
        }
    }
    return begin + kLargestPiece;
}

// The end of the run that starts at `begin`, up to and with the next byte that
// ends a character, or `limit`.
size_t WordEnd(std::string_view bytes, size_t begin, size_t limit) {
    for (size_t end = begin; end < limit; ++end) {
        if (EndsCharacter(bytes[end])) {
            return end + 1;
        }
    }
    return limit;
}

// Decodes the one character at `begin`, reading past the end of the current
// piece if it must; a byte that starts no character becomes U+FFFD. Returns
// the number of bytes taken.
size_t DecodeOneCharacter(std::string_view bytes, size_t begin, size_t maxCharSize,
                          const PieceConverter& convert, std::u16string& out) {
    for (size_t length = 1; length <= maxCharSize && length <= bytes.size() - begin; ++length) {
        if (convert(bytes.substr(begin, length), out)) {
            return length;
        }
    }
    out.push_back(kReplacementChar);
    return 1;
}

}  // namespace

std::u16string DecodeInPieces(std::string_view bytes, size_t maxCharSize,
                              const PieceConverter& convert) {
    std::u16string out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t blockEnd = BlockEnd(bytes, pos);
        if (convert(bytes.substr(pos, blockEnd - pos), out)) {
            pos = blockEnd;
            continue;
        }
        // The block holds a bad sequence: try it word by word, and go one
        // character at a time only through the words that are refused.
        while (pos < blockEnd) {
            const size_t wordEnd = WordEnd(bytes, pos, blockEnd);
            if (convert(bytes.substr(pos, wordEnd - pos), out)) {
                pos = wordEnd;
                continue;
            }
            while (pos < wordEnd) {
                pos += DecodeOneCharacter(bytes, pos, maxCharSize, convert, out);
            }
        }
    }
    return out;
}

}  // namespace rtl
