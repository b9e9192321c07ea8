// SplitToList with any text and a delimiter of up to four code units. The
// first byte gives the delimiter's length; the next code units are the
// delimiter, the rest the text. Bytes above 0x7F stand for CJK characters so
// that delimiters occur often. With one code unit the pieces put together
// give the text again; with two, the pieces joined by the delimiter do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/currency_catalogue.h"
#include "fuzz/fuzz_input.h"

namespace {

std::u16string UnitsOf(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(data[i] < 0x80 ? char16_t{data[i]}
                                      : static_cast<char16_t>(0x4E00 + data[i]));
    }
    return text;
}

std::size_t OccurrencesWithoutOverlap(std::u16string_view text, std::u16string_view delimiter) {
    std::size_t count = 0;
    for (std::size_t at = text.find(delimiter); at != std::u16string_view::npos;
         at = text.find(delimiter, at + delimiter.size())) {
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::u16string units = UnitsOf(data + 1, size - 1);
    const std::size_t length = std::min<std::size_t>(data[0] % 5, units.size());
    const std::u16string_view delimiter = std::u16string_view(units).substr(0, length);
    const std::u16string_view text = std::u16string_view(units).substr(length);

    const conversion::PieceList pieces = conversion::SplitToList(text, delimiter);
    if (text.empty()) {
        fuzzing::Require(pieces.empty());
        return 0;
    }
    const std::size_t occurrences =
        delimiter.empty() ? 0 : OccurrencesWithoutOverlap(text, delimiter);
    fuzzing::Require(pieces.size() == occurrences + 1);
    if (delimiter.size() == 1 || delimiter.size() == 2) {
        std::u16string joined;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0 && delimiter.size() == 2) {
                joined += delimiter;
            }
            joined += pieces[i];
        }
        fuzzing::Require(joined == text);
    }
    return 0;
}
