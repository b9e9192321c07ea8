// The ECB's rates files as a download gives them: its daily XML and its
// history CSV (and the shipped snapshots, which are of that form), packed
// with gzip or not, through LoadRatesBytes. A refusal is fine; a crash, a
// sanitizer report, another exception or an unsound rate taken is a finding,
// and so is a rate that a cut of the text gives and the whole text does not,
// or a CSV read otherwise in two pieces than whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/ecb_csv_reader.h"
#include "tools/rates/sources/rates_file.h"

namespace {

std::optional<rates::RateHistory> Read(std::string_view bytes) {
    rates::RateHistory history;
    try {
        rates::LoadRatesBytes(bytes, "input", history);
    } catch (const rates::RatesFileError&) {
        fuzzing::Require(history.Empty());
        return std::nullopt;
    }
    fuzzing::Require(!history.Empty());
    fuzzing::RequireSoundRates(history);
    return history;
}

void RequireSameTables(const rates::RatesTable& tableA, const rates::RatesTable& tableB) {
    fuzzing::Require(tableA.Codes() == tableB.Codes() && tableA.DayCount() == tableB.DayCount());
    for (std::size_t day = 0; day < tableA.DayCount(); ++day) {
        fuzzing::Require(tableA.Date(day) == tableB.Date(day) &&
                         tableA.RatesOf(day) == tableB.RatesOf(day));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::RequireCutsAgree<rates::EcbCsvReader>(bytes, Read, fuzzing::RequireWithin,
                                                   RequireSameTables);
    return 0;
}
