// The Bank of Russia's daily file and time series (windows-1251 XML with a decimal comma), packed
// with gzip or not, through LoadSourceBytes, and the rates taken turned into units per euro. A
// refusal is fine; a crash, a sanitizer report, another exception or an unsound rate, quoted or per
// euro, is a finding, and so is a rate that a cut of the text gives and the whole text does not.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/rates_file.h"
#include "tools/rates/sources/source_files.h"

namespace {

std::optional<rates::RateHistory> Read(std::string_view bytes) {
    rates::RateHistory quoted;
    try {
        rates::LoadSourceBytes(rates::RatesSource::BankOfRussia, bytes, "input", quoted);
    } catch (const rates::RatesFileError&) {
        fuzzing::Require(quoted.Empty());
        return std::nullopt;
    }
    fuzzing::RequireSoundRates(quoted);
    fuzzing::RequireSoundRates(rates::PerEuroOf(rates::RatesSource::BankOfRussia, quoted));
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
            fuzzing::RequireWithin(rates::PerEuroOf(rates::RatesSource::BankOfRussia, *part),
                                   rates::PerEuroOf(rates::RatesSource::BankOfRussia, *whole));
        }
    }
    return 0;
}
