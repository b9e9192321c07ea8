// The Bank of Russia's daily file and time series (windows-1251 XML with a decimal comma), packed
// with gzip or not, through LoadSourceBytes, and the rates taken turned into units per euro. A
// refusal is fine; a crash, a sanitizer report, another exception or an unsound rate, quoted or per
// euro, is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/rates_file.h"
#include "tools/rates/sources/source_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rates::RateHistory quoted;
    try {
        rates::LoadSourceBytes(rates::RatesSource::BankOfRussia, bytes, "input", quoted);
    } catch (const rates::RatesFileError&) {
        fuzzing::Require(quoted.Empty());
        return 0;
    }
    fuzzing::RequireSoundRates(quoted);
    fuzzing::RequireSoundRates(rates::PerEuroOf(rates::RatesSource::BankOfRussia, quoted));
    return 0;
}
