// The Bank of Russia's daily file and time series (windows-1251 XML with a decimal comma), packed
// with gzip or not, through its source's reader, and the rates taken turned into units per euro. A
// refusal is fine; a crash, a sanitizer report, another exception or an unsound rate, quoted or per
// euro, is a finding, and so is a rate that a cut of the text gives and the whole text does not.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/bank_of_russia_source.h"
#include "tools/rates/sources/rates_file.h"

namespace {

const rates::RatesSourceAdapter& Source() {
    static const auto source = rates::MakeBankOfRussiaSource();
    return *source;
}

std::optional<rates::RateHistory> Read(std::string_view bytes) {
    rates::RateHistory quoted;
    try {
        Source().ReadBytes(bytes, "input", quoted);
    } catch (const rates::RatesFileError&) {
        fuzzing::Require(quoted.Empty());
        return std::nullopt;
    }
    fuzzing::RequireSoundRates(quoted);
    fuzzing::RequireSoundRates(Source().PerEuro(quoted));
    return quoted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<rates::RateHistory> whole = Read(bytes);
    const std::optional<std::string> text = fuzzing::TextOf(bytes);
    if (!whole || !text) {
        return 0;
    }
    for (const std::size_t cut : fuzzing::CutsOf(text->size())) {
        if (const std::optional<rates::RateHistory> part = Read(text->substr(0, cut))) {
            fuzzing::RequireWithin(*part, *whole);
            fuzzing::RequireWithin(Source().PerEuro(*part), Source().PerEuro(*whole));
        }
    }
    return 0;
}
