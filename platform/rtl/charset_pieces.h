// Decoding through a converter that can only accept or refuse a whole piece
// of input, as the Windows code-page conversion does when it is told to
// report invalid bytes: the input goes in large pieces, and where a piece is
// refused, the bad bytes are found and each becomes U+FFFD.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace rtl {

// Appends the text of `piece` to `out` and returns true, or returns false and
// leaves `out` as it was when the piece holds a sequence the set does not
// define or ends inside a character.
using PieceConverter = std::function<bool(std::string_view piece, std::u16string& out)>;

// Pieces are at most `kLargestPiece` bytes long. `maxCharSize` is the longest
// byte sequence of one character.
inline constexpr size_t kLargestPiece = size_t{1} << 20;

std::u16string DecodeInPieces(std::string_view bytes, size_t maxCharSize,
                              const PieceConverter& convert);

}  // namespace rtl
