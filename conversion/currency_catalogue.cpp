/*
 * Splits text at each occurrence of a delimiter by scanning the remaining view. At each hit it
 * keeps p - L + 1 units as a piece and drops p + L - 1.
 */
#include "conversion/currency_catalogue.h"

namespace conversion {

PieceList SplitToList(std::u16string_view text, std::u16string_view delimiter) {
    PieceList pieces;
    if (text.empty()) {
        return pieces;
    }

    // Signed counts: with a long delimiter p - L + 1 can fall to zero or below.
    const auto length = static_cast<std::ptrdiff_t>(delimiter.size());
    std::u16string_view rest = text;
    auto position = [&]() -> std::ptrdiff_t {
        if (delimiter.empty()) {
            return 0;
        }
        const size_t hit = rest.find(delimiter);
        return hit == std::u16string_view::npos ? 0 : static_cast<std::ptrdiff_t>(hit) + 1;
    };
    for (std::ptrdiff_t p = position(); p != 0; p = position()) {
        // For "人民币 CNY" with one space, the hit is at 3, so p is 4. The piece is the first 4
        // units, "人民币 ", and dropping 4 units leaves "CNY" as the last piece.
        const std::ptrdiff_t count = p - length + 1;
        pieces.emplace_back(count > 0 ? rest.substr(0, static_cast<size_t>(count))
                                      : std::u16string_view{});
        rest.remove_prefix(static_cast<size_t>(p + length - 1));
    }
    pieces.emplace_back(rest);
    return pieces;
}

}  // namespace conversion
