// The ECB's rates files as a download gives them: its daily XML and its
// history CSV (and the shipped snapshots, which are of that form), packed
// with gzip or not, through LoadRatesBytes. A refusal is fine; a crash, a
// sanitizer report, another exception or an unsound rate taken is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/rates_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rates::RateHistory history;
    try {
        rates::LoadRatesBytes(bytes, "input", history);
    } catch (const rates::RatesFileError&) {
        fuzzing::Require(history.Empty());
        return 0;
    }
    fuzzing::Require(!history.Empty());
    fuzzing::RequireSoundRates(history);
    return 0;
}
