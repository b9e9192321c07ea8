// The conversion query's whole reading of a reply body: trimming, parsing,
// finding retData, the entries by position and the two composed texts. The
// first two bytes choose the source and target entries of the catalogue; the
// rest, as UTF-8, is the body. An outcome never holds a double quote, and its
// result text never a colon.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/conversion_query.h"
#include "conversion/currency_catalogue.h"
#include "fuzz/fuzz_input.h"
#include "platform/rtl/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const auto& catalogue = conversion::kCurrencyCatalogue;
    const std::u16string_view from = catalogue[data[0] % catalogue.size()];
    const std::u16string_view to = catalogue[data[1] % catalogue.size()];
    const std::u16string body =
        rtl::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));

    const auto outcome = conversion::ReadConversionReply(body, from, to);
    if (outcome) {
        fuzzing::Require(outcome->ResultText.find_first_of(u"\":") == std::u16string::npos);
        fuzzing::Require(outcome->DateText.find(u'"') == std::u16string::npos);
        fuzzing::Require(outcome->ResultText.find(u"\r\n") != std::u16string::npos);
    }
    return 0;
}
