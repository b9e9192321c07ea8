// Decoding a body piece by piece as it arrives against decoding it whole:
// the texts must be the same wherever the pieces are cut, and whatever the
// text they are written into held before. The first byte chooses the set
// (UTF-8, ISO-8859-1 or US-ASCII), the size of the pieces and the length of
// the earlier text (none, shorter than the body, longer).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/rtl/charset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    constexpr const char* kSets[] = {"UTF-8", "ISO-8859-1", "US-ASCII"};
    const char* const set = kSets[data[0] % 3];
    const std::size_t step = 1 + data[0] / 3 % 8;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    constexpr std::size_t kEarlierHalves[] = {0, 1, 4};
    std::u16string text(bytes.size() * kEarlierHalves[data[0] / 24 % 3] / 2, u'x');
    const auto decoder = rtl::PieceByPieceDecoder(set, text, 0, 0);
    fuzzing::Require(decoder != nullptr);
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        decoder->Feed(bytes.substr(at, step));
    }
    decoder->Finish();
    fuzzing::Require(text == rtl::DecodeText(bytes, set));
    return 0;
}
