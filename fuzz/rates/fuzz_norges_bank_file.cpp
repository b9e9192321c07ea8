// Norges Bank's CSV (format=csvdata, or the semicolon form), packed with gzip or not, through
// its source's reader, and the rates taken turned into units per euro. A refusal is fine; a crash,
// a sanitizer report, another exception or an unsound rate, quoted or per euro, is a finding, and
// so is a rate that a cut of the text gives and the whole text does not, or the text read otherwise
// in two pieces than whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/rates/rates_fuzz_checks.h"
#include "tools/rates/sources/norges_bank_reader.h"
#include "tools/rates/sources/norges_bank_source.h"
#include "tools/rates/sources/rates_file.h"

namespace {

const rates::RatesSourceAdapter& Source() {
    static const auto source = rates::MakeNorgesBankSource();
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

void RequireWithinQuotedAndPerEuro(const rates::RateHistory& part,
                                   const rates::RateHistory& whole) {
    fuzzing::RequireWithin(part, whole);
    fuzzing::RequireWithin(Source().PerEuro(part), Source().PerEuro(whole));
}

void RequireSameDays(const std::vector<rates::DailyRates>& daysA,
                     const std::vector<rates::DailyRates>& daysB) {
    fuzzing::Require(daysA.size() == daysB.size());
    for (std::size_t day = 0; day < daysA.size(); ++day) {
        fuzzing::Require(daysA[day].date == daysB[day].date &&
                         daysA[day].perEuro == daysB[day].perEuro);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::RequireCutsAgree<rates::NorgesBankCsvReader>(
        bytes, Read, RequireWithinQuotedAndPerEuro, RequireSameDays);
    return 0;
}
